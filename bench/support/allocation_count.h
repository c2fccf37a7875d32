// Counts the allocations of the program: include it in the one source file of a benchmark and
// read AllocationCount() before and after the work measured.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace lyr::bench {
inline std::atomic<long> g_allocations{0};
inline long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace lyr::bench

// The operators are kept out of line: inlined, the compiler would pair malloc() and free() with
// them and warn of a mismatch that is none.
[[gnu::noinline]] void* operator new(std::size_t size) {
  lyr::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
