#include "index/sorted_ids.h"

#include <algorithm>

namespace pelsund {

void SortedIds::seal() {
  compact();
  ids_.shrink_to_fit();
}

std::size_t SortedIds::compact() {
  std::sort(ids_.begin(), ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  return ids_.size();
}

std::optional<std::size_t> SortedIds::find(std::uint64_t id, std::size_t& hint) const {
  if (ids_.empty() || id > ids_.back()) return std::nullopt;
  auto from = ids_.begin();
  if (hint < ids_.size()) {
    if (ids_[hint] == id) return hint;
    if (ids_[hint] > id) {
      // Between the last answer and the id before it: not held, and no search needed.
      if (hint == 0 || ids_[hint - 1] < id) return std::nullopt;
    } else {
      // Ascending questions search only what lies beyond the last answer.
      from += static_cast<std::ptrdiff_t>(hint + 1);
    }
  }
  const auto found = std::lower_bound(from, ids_.end(), id);
  hint = static_cast<std::size_t>(found - ids_.begin());
  if (*found != id) return std::nullopt;
  return hint;
}

}  // namespace pelsund
