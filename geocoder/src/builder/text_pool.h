#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// Texts kept once each and referred to by number: an extract repeats the same few thousand
/// street names, towns and postcodes across a million objects.
class TextPool {
 public:
  /// The number of the empty text.
  static constexpr std::uint32_t empty = 0;

  TextPool();

  /// The number of `text`, added if new.
  std::uint32_t id(std::string_view text);
  /// The last text looked up through it, for a tag whose value repeats from one object to
  /// the next, as the street of a row of houses does.
  struct Recent {
    std::string text;
    std::uint32_t id = empty;
  };
  /// As `id`, but without a hash lookup when `text` is the one `recent` remembers.
  std::uint32_t id(std::string_view text, Recent& recent);
  /// The text numbered `id`; valid as long as the pool.
  std::string_view text(std::uint32_t id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }

 private:
  // The slot of `text` in `slots_`, or the free one where it would go.
  std::size_t slotOf(std::string_view text) const;
  // A copy of `text` in the blocks.
  std::string_view stored(std::string_view text);
  void grow();

  // Kept flat, as a few dozen bytes a text rather than a node of a map each, since a country
  // holds hundreds of thousands of distinct street names and keys, outside the build's budget:
  // the texts in blocks that never move, a view of each by number, and a table of open
  // addressing whose slots hold a text's number plus one (0 where free), at most half taken.
  std::vector<std::string_view> texts_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // in the last block
  std::size_t left_ = 0;
};

}  // namespace pelsund
