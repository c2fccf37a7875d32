// Which vector instructions the scans of a text run use.
#include "search/vector_width.h"

#include <atomic>

namespace lyr::search {

namespace {

bool ProcessorHasWide() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

std::atomic<bool> g_wide{ProcessorHasWide()};

}  // namespace

bool WideVectors() { return g_wide.load(std::memory_order_relaxed); }

void AllowWideVectors(bool allow) { g_wide.store(allow && ProcessorHasWide()); }

}  // namespace lyr::search
