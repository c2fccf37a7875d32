// ReplaceRequest: creation with its rule array.
#include "replace/replace_request.h"

#include <new>

namespace lyr::replace {

// Builds a run's request in stages, each allocation checked through its null or false result
// before the next begins.
std::unique_ptr<ReplaceRequest> CreateReplaceRequest(uint32_t options, uint32_t ruleCount) {
  std::unique_ptr<ReplaceRequest> request(new (std::nothrow) ReplaceRequest());
  if (!request) return nullptr;
  if (!request->work.reserve()) return nullptr;
  request->options = options;
  request->ruleCount = ruleCount;
  // A count of 0 still allocates one element, so null `rules` means a failed allocation, not an
  // empty rule set.
  request->rules.reset(new (std::nothrow) ReplaceRule[ruleCount > 0 ? ruleCount : 1]());
  return request;
}

}  // namespace lyr::replace
