#include "index/deletion_variants.h"

#include <algorithm>
#include <string>

namespace pelsund {
namespace {

// 31 bits of FNV-1a: SQLite stores them in four bytes, not eight, and among the few million
// variants of a country's towns a digest shared by chance only adds a candidate that the edit
// distance then refuses.
std::int64_t digest(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<std::int64_t>((hash ^ (hash >> 32)) & 0x7fffffff);
}

void addVariants(std::string& text, std::size_t from, std::size_t most,
                 std::vector<std::int64_t>& out) {
  out.push_back(digest(text));
  if (most == 0) return;
  // Each deletion at or after the last one, so that each set of deleted places comes once.
  for (std::size_t at = from; at < text.size(); ++at) {
    const char deleted = text[at];
    text.erase(at, 1);
    addVariants(text, at, most - 1, out);
    text.insert(at, 1, deleted);
  }
}

}  // namespace

std::vector<std::int64_t> deletionVariants(std::string_view key, std::size_t most) {
  std::vector<std::int64_t> variants;
  std::string text(key);
  addVariants(text, 0, key.size() > longestKey ? 0 : most, variants);
  std::sort(variants.begin(), variants.end());
  variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
  return variants;
}

std::size_t storedDeletions(std::size_t keyLength) {
  return keyLength >= 8 ? 2 : keyLength >= 4 ? 1 : 0;
}

}  // namespace pelsund
