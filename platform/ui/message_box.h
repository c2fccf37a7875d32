// Message box buttons, icons and answers under the ports' names (values as on the system the
// program was written for, from platform/message_codes.h, which the engines' sinks use too).
#pragma once

#include <cstdint>

#include "platform/message_codes.h"

namespace lyr::ui {

enum : uint32_t {
  MB_OK = platform::kMbOk,
  MB_OKCANCEL = platform::kMbOkCancel,
  MB_ABORTRETRYIGNORE = platform::kMbAbortRetryIgnore,
  MB_YESNOCANCEL = platform::kMbYesNoCancel,
  MB_YESNO = platform::kMbYesNo,
  MB_RETRYCANCEL = platform::kMbRetryCancel,
  // OK, "Skip all" and Cancel: a question asked about one item of many (OK) that can be given
  // once for all of them (IDSKIPALL). A set of this program's own, beside the platform's.
  MB_OKSKIPALLCANCEL = 0x7,
  MB_BUTTONS = platform::kMbButtons,  // mask of the button set
  MB_ICONERROR = platform::kMbIconError,
  MB_ICONHAND = platform::kMbIconError,
  MB_ICONSTOP = platform::kMbIconError,
  MB_ICONQUESTION = platform::kMbIconQuestion,
  MB_ICONWARNING = platform::kMbIconWarning,
  MB_ICONEXCLAMATION = platform::kMbIconWarning,
  MB_ICONINFORMATION = platform::kMbIconInformation,
  MB_ICONASTERISK = platform::kMbIconInformation,
  MB_ICONS = platform::kMbIcons,  // mask of the icon
};

enum : int {
  IDOK = platform::kIdOk,
  IDCANCEL = platform::kIdCancel,
  IDABORT = platform::kIdAbort,
  IDRETRY = platform::kIdRetry,
  IDIGNORE = platform::kIdIgnore,
  IDYES = platform::kIdYes,
  IDNO = platform::kIdNo,
  IDSKIPALL = 12,  // "Skip all" of MB_OKSKIPALLCANCEL
};

// The answers a box with `flags` can give, in button order (the first is the default).
inline int MessageBoxButtons(uint32_t flags, int* answers) {
  switch (flags & MB_BUTTONS) {
    case MB_OKCANCEL:
      answers[0] = IDOK, answers[1] = IDCANCEL;
      return 2;
    case MB_ABORTRETRYIGNORE:
      answers[0] = IDABORT, answers[1] = IDRETRY, answers[2] = IDIGNORE;
      return 3;
    case MB_YESNOCANCEL:
      answers[0] = IDYES, answers[1] = IDNO, answers[2] = IDCANCEL;
      return 3;
    case MB_YESNO:
      answers[0] = IDYES, answers[1] = IDNO;
      return 2;
    case MB_RETRYCANCEL:
      answers[0] = IDRETRY, answers[1] = IDCANCEL;
      return 2;
    case MB_OKSKIPALLCANCEL:
      answers[0] = IDOK, answers[1] = IDSKIPALL, answers[2] = IDCANCEL;
      return 3;
    default:
      answers[0] = IDOK;
      return 1;
  }
}

}  // namespace lyr::ui
