#include "builder/sorted_ids.h"

#include <algorithm>

namespace pelsund {

void SortedIds::seal() {
  compact();
  shrink();
}

std::size_t SortedIds::compact() {
  std::sort(ids_.begin(), ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  return ids_.size();
}

std::optional<std::size_t> SortedIds::find(std::uint64_t id, std::size_t& hint) const {
  if (ids_.empty() || id > ids_.back()) return std::nullopt;
  // Questions mostly come near the last answer: a sorted extract's nodes one after the other,
  // a way's nodes close to each other. Steps double away from it to bound the span searched.
  std::size_t from = 0, to = ids_.size(), step = 1;
  if (hint < ids_.size()) {
    if (ids_[hint] == id) return hint;
    if (ids_[hint] < id) {
      from = hint + 1;
      while (from + step < ids_.size() && ids_[from + step] < id) {
        from += step;
        step *= 2;
      }
      to = std::min(ids_.size(), from + step);
    } else {
      // Between the last answer and the id before it: not held, and no search needed.
      if (hint == 0 || ids_[hint - 1] < id) return std::nullopt;
      std::size_t high = hint;  // ids_[high] is above `id`
      while (high >= step && ids_[high - step] >= id) {
        high -= step;
        step *= 2;
      }
      from = high >= step ? high - step + 1 : 0;
      to = high + 1;
    }
  }
  const auto found = std::lower_bound(ids_.begin() + static_cast<std::ptrdiff_t>(from),
                                      ids_.begin() + static_cast<std::ptrdiff_t>(to), id);
  hint = static_cast<std::size_t>(found - ids_.begin());
  if (*found != id) return std::nullopt;
  return hint;
}

}  // namespace pelsund
