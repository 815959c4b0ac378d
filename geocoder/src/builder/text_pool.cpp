#include "builder/text_pool.h"

#include <cstring>
#include <functional>

namespace pelsund {
namespace {

constexpr std::size_t blockSize = std::size_t{1} << 16;

std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

TextPool::TextPool() : slots_(64, 0) { id(""); }

std::size_t TextPool::slotOf(std::string_view text) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hashOf(text) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || texts_[slots_[slot] - 1] == text) return slot;
  }
}

std::string_view TextPool::stored(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    // A text longer than a block gets one of its own; the last block's rest stays free.
    const std::size_t size = std::max(blockSize, text.size());
    blocks_.push_back(std::make_unique<char[]>(size));
    if (size > blockSize) {
      std::memcpy(blocks_.back().get(), text.data(), text.size());
      const std::string_view copy(blocks_.back().get(), text.size());
      // Keep filling the block before it.
      if (blocks_.size() > 1) std::swap(blocks_.back(), blocks_[blocks_.size() - 2]);
      return copy;
    }
    free_ = blocks_.back().get();
    left_ = size;
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view copy(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return copy;
}

void TextPool::grow() {
  slots_.assign(slots_.size() * 2, 0);
  for (std::uint32_t id = 0; id < texts_.size(); ++id) slots_[slotOf(texts_[id])] = id + 1;
}

std::uint32_t TextPool::id(std::string_view text) {
  std::size_t slot = slotOf(text);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(stored(text));
  slots_[slot] = id + 1;
  if (texts_.size() * 2 > slots_.size()) grow();
  return id;
}

std::uint32_t TextPool::id(std::string_view text, Recent& recent) {
  if (text != recent.text) {
    recent.text = text;
    recent.id = id(text);
  }
  return recent.id;
}

}  // namespace pelsund
