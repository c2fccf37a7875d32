// The line items of a search's reported lines, made on a few threads at once.
#include "results/item_maker.h"

#include <system_error>

#include "results/item_text.h"

namespace lyr::results {

// Turns runs of reported lines into list items, on the caller's thread alone or shared with helper
// threads. make() announces a job under the mutex, then takes runs in work() like the helpers do,
// and returns when the last helper has checked out in help().
void MakeLineItems(const ReportedLines& reported, ui::ChildTexts& items, search::ItemTexts& texts) {
  const std::size_t n = reported.size();
  items.text.reserve(items.text.size() + reported.text.size() + n * 16);  // the labels, mostly
  items.ends.reserve(items.ends.size() + n);
  items.data.reserve(items.data.size() + n);
  // An item cut shorter than the dialog's limit would pass for a whole line.
  static_assert(search::ItemTexts::kLineItemSize - 1 > kModifyTextLimit);
  // Each line's text starts where the previous one ended: ends 2 and 5 give bytes 0-1 and 2-4. An
  // offset entry adds no text, so its end equals `begin`.
  uint32_t begin = 0;
  for (const ReportedLines::Line& l : reported.lines) {
    const std::string_view line(reported.text.data() + begin, l.end - begin);
    begin = l.end;
    if (l.offset) {
      items.add(texts.offset(static_cast<uint64_t>(l.value)), 0);
      continue;
    }
    const int32_t number = static_cast<int32_t>(l.value);
    const std::string_view item = texts.line(number, line);
    items.add(item, LineItemData(number, IsLineEditable(item, line)));
  }
}

ItemMaker::ItemMaker(int threads) : threads_(threads < 1 ? 1 : threads) {}

ItemMaker::~ItemMaker() { stop(); }

void ItemMaker::stop() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
  helpers_.clear();
  // Cleared once all helpers are joined, so that a later make() can start new ones that don't quit
  // at once.
  std::lock_guard lock(mutex_);
  quit_ = false;
}

void ItemMaker::make(const std::vector<ReportedLines>& reported,
                     std::vector<ui::ChildTexts>& items) {
  items.assign(reported.size(), ui::ChildTexts());
  std::size_t lines = 0;
  for (const ReportedLines& r : reported) lines += r.size();
  if (threads_ > 1 && reported.size() > 1 && lines >= kSharedFrom && helpers_.empty()) {
    try {
      // A helper waits for the jobs after those announced so far.
      for (int k = 1; k < threads_; ++k) helpers_.emplace_back([this, seen = job_] { help(seen); });
    } catch (const std::system_error&) {
      // Fewer helpers (or none): the caller makes the rest.
    }
  }
  // Helpers left from a larger job stay asleep for a small one.
  if (helpers_.empty() || reported.size() < 2 || lines < kSharedFrom) {
    for (std::size_t k = 0; k < reported.size(); ++k) MakeLineItems(reported[k], items[k], texts_);
    return;
  }
  {
    // The job is complete before the mutex is released, so a helper that sees the new job_ also
    // sees its runs and count.
    std::lock_guard lock(mutex_);
    reported_ = &reported;
    items_ = &items;
    next_.store(0);
    busy_ = static_cast<int>(helpers_.size());
    ++job_;
  }
  wake_.notify_all();
  work(texts_);
  std::unique_lock lock(mutex_);
  // Even a helper that finds no run left must check out first, since work() reads reported_
  // without the lock.
  done_.wait(lock, [&] { return busy_ == 0; });
  reported_ = nullptr;
  items_ = nullptr;
}

void ItemMaker::work(search::ItemTexts& texts) {
  // fetch_add gives each index to one thread, so no two threads write the same element of items_.
  for (std::size_t k = next_.fetch_add(1); k < reported_->size(); k = next_.fetch_add(1))
    MakeLineItems((*reported_)[k], (*items_)[k], texts);
}

void ItemMaker::help(uint64_t seen) {
  search::ItemTexts texts;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || job_ != seen; });
    if (quit_) return;
    seen = job_;
    lock.unlock();
    work(texts);
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

}  // namespace lyr::results
