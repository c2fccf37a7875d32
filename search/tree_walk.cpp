// The walk of a tree with its listings read ahead: a stack of listing jobs for helper threads.
#include "search/tree_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dir_list.h"

namespace lyr::search {

namespace {

using platform::WalkEntry;
using platform::WalkStep;
using platform::WalkVisitor;

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

enum : int { kQueued, kTaken, kDone };

// One directory to identify and list. Whoever takes it (a helper, or the walk) fills it in; the
// walk reads it once it is done.
struct Listing {
  Listing(std::string p, std::vector<platform::DirIdentity> up, std::atomic<int>& count)
      : path(std::move(p)), above(std::move(up)), alive(count) {
    ++alive;
  }
  ~Listing() {
    // What was listed ahead below it is not wanted any more.
    for (const std::shared_ptr<Listing>& next : ahead) {
      int expected = kQueued;
      if (next) next->state.compare_exchange_strong(expected, kDone);
    }
    --alive;
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  void read() {
    known = platform::IdentifyDirectory(path, self);
    platform::DirListing listing(path);
    ok = listing.ok();
    if (!ok) {
      error = listing.error();
      return;
    }
    platform::DirEntry entry;
    while (listing.next(entry)) {
      names.push_back(platform::KindMark(entry));
      names.append(entry.name);
      names.push_back('\0');
    }
  }

  // Whether the directory is one of those it is reached through (a loop of links).
  bool inLoop() const {
    return known && std::find(above.begin(), above.end(), self) != above.end();
  }
  // What a directory found in it is reached through.
  std::vector<platform::DirIdentity> below() const {
    std::vector<platform::DirIdentity> path = above;
    if (known) path.push_back(self);
    return path;
  }

  const std::string path;                          // ending with '/'
  const std::vector<platform::DirIdentity> above;  // the directories it is reached through
  std::atomic<int>& alive;                         // the walk's count of listings
  std::atomic<int> state{kQueued};
  // Set by a helper that listed it: one place per entry that is a directory, its listing when
  // it is listed ahead too.
  bool expanded = false;
  std::vector<std::shared_ptr<Listing>> ahead;
  bool known = false;
  platform::DirIdentity self;
  bool ok = false;
  std::error_code error;
  std::string names;  // per entry: its kind (platform::KindMark), its name, a NUL
};

class Walk {
 public:
  Walk(WalkVisitor& visitor, const EnterGuess& guess, int listers)
      : visitor_(visitor), guess_(guess) {
    helpers_.reserve(static_cast<size_t>(listers));
    try {
      for (int i = 0; i < listers; ++i) helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // As many helpers as threads can be had (none: the walk lists by itself).
    }
  }
  ~Walk() {
    {
      std::lock_guard<std::mutex> lock(stackMutex_);
      quitting_ = true;
    }
    stackChanged_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
  }

  WalkStep run(std::string_view directory) {
    path_.assign(directory);
    if (path_.empty() || path_.back() != '/') path_ += '/';
    return walkCurrent(
        std::make_shared<Listing>(path_, std::vector<platform::DirIdentity>(), alive_));
  }

 private:
  void help() {
    for (;;) {
      std::shared_ptr<Listing> job;
      {
        std::unique_lock<std::mutex> lock(stackMutex_);
        ++idle_;
        stackChanged_.wait(lock, [&] { return quitting_ || !stack_.empty(); });
        --idle_;
        if (quitting_) return;
        job = std::move(stack_.back());
        stack_.pop_back();
      }
      int expected = kQueued;
      if (!job->state.compare_exchange_strong(expected, kTaken)) continue;
      job->read();
      // Its subdirectories are listed ahead too while not too many listings wait for the walk.
      if (job->ok && !job->inLoop() && alive_.load() < kMostAhead) {
        expand(job, job->below());
        job->expanded = true;
      }
      bool waited;
      {
        std::lock_guard<std::mutex> lock(doneMutex_);
        job->state.store(kDone);
        waited = waited_;
      }
      if (waited) done_.notify_all();
    }
  }

  // The listing once it is read: by the caller's thread when no helper has begun it.
  void take(Listing& listing) {
    int expected = kQueued;
    if (listing.state.compare_exchange_strong(expected, kTaken)) {
      listing.read();
      listing.state.store(kDone);
      return;
    }
    std::unique_lock<std::mutex> lock(doneMutex_);
    waited_ = true;
    done_.wait(lock, [&] { return listing.state.load() == kDone; });
    waited_ = false;
  }

  // The subdirectories to list ahead go on the stack so that the first in walk order comes off
  // first; one idle helper is woken per job.
  void push(const std::vector<std::shared_ptr<Listing>>& ahead) {
    if (helpers_.empty()) return;
    std::lock_guard<std::mutex> lock(stackMutex_);
    int pushed = 0;
    for (auto it = ahead.rbegin(); it != ahead.rend(); ++it) {
      if (!*it) continue;
      stack_.push_back(*it);
      if (pushed++ < idle_) stackChanged_.notify_one();
    }
  }

  // Makes the listings ahead of `listing` (one place per entry that is a directory, null where
  // the guess says it is not entered) and puts them on the stack.
  void expand(const std::shared_ptr<Listing>& listing,
              const std::vector<platform::DirIdentity>& above) {
    const std::string& names = listing->names;
    const std::string_view path = listing->path;
    for (size_t at = 0; at < names.size();) {
      const size_t length = std::strlen(names.c_str() + at + 1);
      const std::string_view name(names.c_str() + at + 1, length);
      WalkEntry kind;
      platform::KindOf(names[at], kind);
      if (kind.isDirectory && !IsDots(name)) {
        std::shared_ptr<Listing> next;
        if (guess_(path, name))
          next = std::make_shared<Listing>(std::string(path).append(name) + '/', above, alive_);
        listing->ahead.push_back(std::move(next));
      }
      at += length + 2;
    }
    push(listing->ahead);
  }

  // As DirWalker::walkCurrent, on a listing that may have been read ahead.
  WalkStep walkCurrent(const std::shared_ptr<Listing>& current) {
    Listing& listing = *current;
    take(listing);
    if (listing.known &&
        std::find(parents_.begin(), parents_.end(), listing.self) != parents_.end())
      return WalkStep::Continue;
    if (listing.known) {
      const WalkStep step = visitor_.entering(path_, listing.self);
      if (step != WalkStep::Continue) return step == WalkStep::Quit ? step : WalkStep::Continue;
    }
    if (!listing.ok)
      return visitor_.unlistable(path_, listing.error) == WalkStep::Quit ? WalkStep::Quit
                                                                         : WalkStep::Continue;
    const std::string& names = listing.names;
    if (!listing.expanded) {
      std::vector<platform::DirIdentity> above = parents_;
      if (listing.known) above.push_back(listing.self);
      expand(current, above);
    }
    std::vector<std::shared_ptr<Listing>>& ahead = listing.ahead;
    if (listing.known) parents_.push_back(listing.self);

    const size_t pathLength = path_.size();
    WalkStep result = WalkStep::Continue;
    size_t directory = 0;
    for (size_t at = 0; at < names.size();) {
      WalkEntry entry;
      platform::KindOf(names[at], entry);
      const bool isDirectory = entry.isDirectory;
      const size_t length = std::strlen(names.c_str() + at + 1);
      const std::string_view name(names.c_str() + at + 1, length);
      at += length + 2;
      std::shared_ptr<Listing> read;
      if (isDirectory && !IsDots(name)) {
        read = std::move(ahead[directory++]);
      }
      entry.directory = path_;
      entry.name = name;
      const WalkStep step = visitor_.visit(entry);
      if (step == WalkStep::Quit) {
        result = WalkStep::Quit;
        break;
      }
      if (step == WalkStep::Skip || !isDirectory || IsDots(name)) {
        int expected = kQueued;
        if (read) read->state.compare_exchange_strong(expected, kDone);  // not wanted after all
        continue;
      }
      path_.append(name);
      path_ += '/';
      if (!read)
        read = std::make_shared<Listing>(path_, std::vector<platform::DirIdentity>(), alive_);
      const WalkStep inner = walkCurrent(read);
      read.reset();
      path_.resize(pathLength);
      if (inner == WalkStep::Quit) {
        result = WalkStep::Quit;
        break;
      }
    }
    // Listings read ahead for entries not reached are not wanted.
    for (; directory < ahead.size(); ++directory) {
      int expected = kQueued;
      if (ahead[directory]) ahead[directory]->state.compare_exchange_strong(expected, kDone);
    }
    if (listing.known) parents_.pop_back();
    return result;
  }

  // The listings kept (declared first: the last to go): helpers list no deeper once there are so
  // many.
  static constexpr int kMostAhead = 4096;
  std::atomic<int> alive_{0};
  WalkVisitor& visitor_;
  const EnterGuess& guess_;
  std::string path_;  // the directory being walked, ending with '/'
  std::vector<platform::DirIdentity> parents_;
  std::vector<std::thread> helpers_;
  std::mutex stackMutex_;
  std::condition_variable stackChanged_;
  std::vector<std::shared_ptr<Listing>> stack_;  // guarded by stackMutex_
  bool quitting_ = false;                        // guarded by stackMutex_
  int idle_ = 0;                                 // helpers waiting for a job; stackMutex_
  std::mutex doneMutex_;
  std::condition_variable done_;  // a listing was read by a helper
  bool waited_ = false;           // the walk waits for one; doneMutex_
};

}  // namespace

WalkStep WalkListedAhead(std::string_view directory, WalkVisitor& visitor, const EnterGuess& guess,
                         int listers) {
  Walk walk(visitor, guess, listers);
  return walk.run(directory);
}

}  // namespace lyr::search
