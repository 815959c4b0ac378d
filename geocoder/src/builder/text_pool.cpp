#include "builder/text_pool.h"

namespace pelsund {

TextPool::TextPool() { id(""); }

std::uint32_t TextPool::id(std::string_view text) {
  const auto found = ids_.find(text);
  if (found != ids_.end()) return found->second;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(ids_.emplace(std::string(text), id).first->first);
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
