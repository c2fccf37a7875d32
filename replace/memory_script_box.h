// A script box held in memory, for the command line and the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/script_box.h"

namespace lyr::replace {

class MemoryScriptBox : public ui::ScriptBox {
 public:
  explicit MemoryScriptBox(std::string_view text = {}, size_t limit = ui::kDefaultScriptBoxLimit);
  // A box holding `lines` joined by CR LF.
  static MemoryScriptBox FromLines(const std::vector<std::string>& lines,
                                   size_t limit = ui::kDefaultScriptBoxLimit);

  int lineCount() const override { return static_cast<int>(lines_.size()); }
  std::string line(int index) const override;
  std::string text() const override { return text_; }
  // Keeps at most the limit's bytes, like an edit box.
  void setText(std::string_view text) override;
  size_t textLimit() const override { return limit_; }

 private:
  std::string text_;
  std::vector<std::string> lines_;
  size_t limit_;
};

}  // namespace lyr::replace
