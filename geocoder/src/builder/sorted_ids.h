#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pelsund {

/// A set of object ids held as a sorted list: its memory follows how many ids it holds, not how
/// large they are, so real OSM ids near 2^62 cost what small ones do.
class SortedIds {
 public:
  /// Adds `id`; the set is unsorted until `seal`.
  void add(std::uint64_t id) { ids_.push_back(id); }
  /// Sorts the ids and drops the repeated ones; call once, after the last `add`.
  void seal();
  /// Sorts the ids and drops the repeated ones, keeping the memory for more `add`s; returns
  /// how many are left. `find` holds until the next `add`.
  std::size_t compact();
  /// Gives back the memory beyond the ids held.
  void shrink() { ids_.shrink_to_fit(); }
  /// Drops every id, keeping the memory.
  void clear() { ids_.clear(); }
  /// Makes room for `count` ids.
  void reserve(std::size_t count) { ids_.reserve(count); }
  /// The ids, sorted after `seal` or `compact`.
  const std::vector<std::uint64_t>& ids() const { return ids_; }

  /// The place of `id` in the sorted list, none where it is not held; `hint` is left at the
  /// place where `id` is or would be. The search starts at `hint` and widens from there, up or
  /// down, so a question near the last answer costs a few steps.
  std::optional<std::size_t> find(std::uint64_t id, std::size_t& hint) const;
  bool contains(std::uint64_t id) const {
    std::size_t hint = 0;
    return find(id, hint).has_value();
  }

  std::size_t size() const { return ids_.size(); }

 private:
  std::vector<std::uint64_t> ids_;
};

}  // namespace pelsund
