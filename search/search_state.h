// SearchState: what one run keeps while it searches: its own copy of the query, the prepared
// matching (fold, shift tables), its counters, its sink, its stop token and its failure policy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "search/search_query.h"
#include "search/stop_token.h"

namespace lyr::search {

class SearchSink;
class FailurePolicy;

constexpr size_t kShiftTableSize = 256;  // one entry per byte value 0 to 255

using FoldFunction = unsigned char (*)(unsigned char);

// Where a text search's buffers come from when not from `new (std::nothrow) char[size]`: a
// test's, that refuses some, to show what a run does without memory. What it gives is freed with
// delete[]; null when it refuses.
class BufferAllocator {
 public:
  virtual ~BufferAllocator() = default;
  virtual char* allocate(size_t size) = 0;
};

// Made by the run (RunSearch) or by a test of its parts; never shared between threads.
struct SearchState {
  SearchQuery query;  // in binary mode without the whole-word bits
  FoldFunction foldChar = nullptr;
  uint8_t shift1[kShiftTableSize] = {};
  uint8_t shift2[kShiftTableSize] = {};
  int32_t fileCount = 0;
  int32_t matchFileCount = 0;
  int32_t matchCount = 0;           // lines, or occurrences in binary mode
  int32_t skippedLinks = 0;         // links out of the base directory not followed
  SearchSink* sink = nullptr;       // where the parts report; never null while they run
  const StopToken* stop = nullptr;  // null: never stopped
  std::FILE* listFile = nullptr;    // the list of matching files while it is built and read
  FailurePolicy* policy = nullptr;  // asked about files that cannot be opened; null: skip them
  bool skipAll = false;             // the policy answered kSkipAll
  bool halted = false;              // the policy answered kStop
  BufferAllocator* allocator = nullptr;  // null: the heap

  bool abandoned() const { return stop && stop->abandoned(); }
};

// Sets foldChar and both shift tables from the query's flags and words (once per run), each word
// first cut to the kMaxWordLength bytes that are compared.
void PrepareMatching(SearchState* state);

}  // namespace lyr::search
