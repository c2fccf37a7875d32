// Where a search's words stand in a line: the spans the results tree and the editor show marked.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "search/search_query.h"

namespace lyr::results {

// Every occurrence of word 1 and of word 2 (when not empty) in `line`, compared as the search
// compares (ASCII case folding with ignore case, '?' for any byte and '*' for any run with joker,
// the whole-word bits), leftmost first and each taken whole before looking on after it; the
// spans of both words in increasing order, overlapping ones merged. Nothing for a binary search.
// The query's words are as the search dialog prepared them (lower-cased, stars normalised).
std::vector<ui::TextSpan> FindWordSpans(const search::SearchQuery& query, std::string_view line);

// The same spans in a line item's text ("ligne %4i: " and the line), counted in the item's
// text: nothing before the line's start is marked.
std::vector<ui::TextSpan> FindItemSpans(const search::SearchQuery& query,
                                        std::string_view itemText);

}  // namespace lyr::results
