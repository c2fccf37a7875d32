// Moving a settings table between its variables and a profile in memory; LoadIni and UpdateIni
// are these walks around reading and writing the file. Inline, so that a program can form the
// exact text UpdateIni would write without a symbol of the library beyond its exports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lyrkit/lyrkit.h"
#include "platform/ini.h"

namespace lyr::kit {

// Fills every entry's variable from `profile`, or from the entry's default where the key is
// absent. Text: at most size − 1 bytes and a NUL (an entry without storage or room is skipped).
// Integers: the value of the key as ReadProfileInt reads it; an absent key or an empty value
// gives the default. Entries of other kinds are skipped.
inline void FillTable(const platform::Profile& profile, const SettingsSection* table) {
  for (const SettingsSection* s = table; s && s->sectionName; ++s) {
    for (const SettingsEntry* e = s->entries; e && e->keyName; ++e) {
      if (!e->storage) continue;
      const auto value = profile.get(s->sectionName, e->keyName);
      if (e->kind == 0) {
        if (e->size <= 0) continue;
        const char* fallback = reinterpret_cast<const char*>(e->defaultValue);
        const std::string text = value ? *value : std::string(fallback ? fallback : "");
        const size_t n = std::min(text.size(), static_cast<size_t>(e->size) - 1);
        char* out = static_cast<char*>(e->storage);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
      } else if (e->kind == 1 || e->kind == 2) {
        *static_cast<int32_t*>(e->storage) = value && !value->empty()
                                                 ? platform::ReadProfileInt(*value)
                                                 : static_cast<int32_t>(e->defaultValue);
      }
    }
  }
}

// Sets every entry's key in `profile` to its variable: text as it stands (up to its NUL, at most
// size bytes), integers as signed decimal numbers. Entries of other kinds are skipped.
inline void StoreTable(platform::Profile& profile, const SettingsSection* table) {
  for (const SettingsSection* s = table; s && s->sectionName; ++s) {
    for (const SettingsEntry* e = s->entries; e && e->keyName; ++e) {
      if (!e->storage) continue;
      if (e->kind == 0) {
        if (e->size <= 0) continue;
        const char* text = static_cast<const char*>(e->storage);
        profile.set(s->sectionName, e->keyName,
                    std::string(text, strnlen(text, static_cast<size_t>(e->size))));
      } else if (e->kind == 1 || e->kind == 2) {
        // "%li", not std::to_string: a library template instantiated here would be exported.
        char number[16];
        std::snprintf(number, sizeof number, "%li",
                      static_cast<long>(*static_cast<const int32_t*>(e->storage)));
        profile.set(s->sectionName, e->keyName, number);
      }
    }
  }
}

}  // namespace lyr::kit
