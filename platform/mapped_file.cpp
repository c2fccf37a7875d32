// Mappings of files that survive being shortened: a SIGBUS handler that puts a page of zero bytes
// where a page past the file's end was read.
#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace lyr::platform {

namespace {

// The mapped files, as the handler sees them: lock-free, so that it may read them.
struct Place {
  std::atomic<uintptr_t> begin{0};  // 0: free
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> shortened{false};
};
Place g_places[MappedFile::kMostMapped];
uintptr_t g_pageSize = 4096;
struct sigaction g_before;  // the handler there was before ours

void OnBus(int signal, siginfo_t* info, void* context) {
  const int error = errno;
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Place& place : g_places) {
    if (at < place.begin.load() || at >= place.end.load()) continue;
    // A page of zero bytes in place of the one past the file's end; the read is made again.
    void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
    if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      place.shortened.store(true);
      errno = error;
      return;
    }
  }
  // Not about a mapped file.
  if ((g_before.sa_flags & SA_SIGINFO) != 0 && g_before.sa_sigaction) {
    g_before.sa_sigaction(signal, info, context);
  } else if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
    g_before.sa_handler(signal);
  } else {
    // The default action, when the faulting read is made again on return.
    ::signal(SIGBUS, SIG_DFL);
  }
  errno = error;
}

bool InstallHandler() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) g_pageSize = static_cast<uintptr_t>(page);
    struct sigaction action = {};
    action.sa_sigaction = OnBus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &g_before) == 0;
  });
  return installed;
}

}  // namespace

bool MappedFile::map(int fd, size_t size) {
  unmap();
  if (size == 0) {
    errno = EINVAL;
    return false;
  }
  if (!InstallHandler()) return false;
  int place = 0;
  for (; place < kMostMapped; ++place) {
    uintptr_t free = 0;
    if (g_places[place].begin.compare_exchange_strong(free, UINTPTR_MAX)) break;  // taken
  }
  if (place == kMostMapped) {
    errno = EBUSY;
    return false;
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    const int error = errno;
    g_places[place].begin.store(0);
    errno = error;
    return false;
  }
  ::madvise(data, size, MADV_SEQUENTIAL);
  Place& p = g_places[place];
  p.shortened.store(false);
  p.end.store(reinterpret_cast<uintptr_t>(data) + size);
  p.begin.store(reinterpret_cast<uintptr_t>(data));
  data_ = static_cast<const char*>(data);
  size_ = size;
  place_ = place;
  return true;
}

void MappedFile::unmap() {
  if (!data_) return;
  Place& p = g_places[place_];
  p.end.store(0);
  ::munmap(const_cast<char*>(data_), size_);
  p.begin.store(0);
  data_ = nullptr;
  size_ = 0;
  place_ = -1;
}

bool MappedFile::shortened() const { return place_ >= 0 && g_places[place_].shortened.load(); }

}  // namespace lyr::platform
