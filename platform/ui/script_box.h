// The script box port: the multi-line edit box that holds a replace script.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lyr::ui {

// Lines come out of the box one by one (for the check and the parse of the script); its whole text
// goes out for saving and comes in for loading. In the text a line break is LF, CR LF or CR CR LF;
// the lines are the text split at those breaks, without them. An empty box is one empty line.
class ScriptBox {
 public:
  virtual ~ScriptBox() = default;
  // Number of lines, at least 1.
  virtual int lineCount() const = 0;
  // Line `index` (0-based) without its line break; empty for an index out of range.
  virtual std::string line(int index) const = 0;
  // The whole text, exactly as it stands in the box.
  virtual std::string text() const = 0;
  // Replaces the whole text.
  virtual void setText(std::string_view text) = 0;
  // The most bytes the box holds (the platform's default limit of a multi-line edit box when the
  // program sets none).
  virtual size_t textLimit() const = 0;
};

// The default text limit of a multi-line edit box.
constexpr size_t kDefaultScriptBoxLimit = 32767;

}  // namespace lyr::ui
