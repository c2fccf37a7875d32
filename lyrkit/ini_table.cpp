// LoadIni and UpdateIni: a whole settings table read from or written into its ini file.
#include "lyrkit/ini_table.h"

#include "lyrkit/lyrkit.h"
#include "platform/ini.h"

extern "C" {

LYRKIT_API int32_t LoadIni(const char* fileName, const SettingsSection* table) {
  if (!table || !table->sectionName) return 0;
  const lyr::platform::Profile profile =
      fileName && *fileName ? lyr::platform::Profile::Read(lyr::platform::LocateProfile(fileName))
                            : lyr::platform::Profile();
  lyr::kit::FillTable(profile, table);
  return 0;
}

LYRKIT_API int32_t UpdateIni(const char* fileName, const SettingsSection* table) {
  if (!fileName || !*fileName || !table || !table->sectionName) return 0;
  const std::string path = lyr::platform::LocateProfile(fileName);
  lyr::platform::Profile profile = lyr::platform::Profile::Read(path);
  lyr::kit::StoreTable(profile, table);
  profile.write(path);  // a refused write is not reported
  return 0;
}

}  // extern "C"
