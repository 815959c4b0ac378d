#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
  std::vector<std::string_view> texts_;  // into the keys of ids_, which do not move
};

}  // namespace pelsund
