// The text core of the engines: word characters (folding and the integer parse, which the
// platform layer needs itself, are in platform/ascii.h).
#pragma once

#include "platform/ascii.h"

namespace lyr::kit {

// A word character is an ASCII letter, an ASCII digit or '_'; every other byte separates words.
constexpr bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace lyr::kit
