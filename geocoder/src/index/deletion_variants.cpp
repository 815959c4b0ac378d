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

// Deletes one more byte at or after `from`, so that each set of deleted places comes once.
// A deletion at `from` takes the byte that followed the last one deleted, `deleted`.
void addVariants(std::string& text, std::size_t from, std::size_t most, std::size_t edits,
                 char deleted, std::vector<DeletionVariant>& out) {
  out.push_back({digest(text), edits});
  if (most == 0) return;
  for (std::size_t at = from; at < text.size(); ++at) {
    const char byte = text[at];
    const bool umlautEnd =
        at == from && byte == 'e' && (deleted == 'a' || deleted == 'o' || deleted == 'u');
    text.erase(at, 1);
    addVariants(text, at, most - 1, umlautEnd ? edits : edits + 1, byte, out);
    text.insert(at, 1, byte);
  }
}

}  // namespace

std::vector<DeletionVariant> deletionVariants(std::string_view key, std::size_t most) {
  std::vector<DeletionVariant> variants;
  std::string text(key);
  addVariants(text, 0, key.size() > longestKey ? 0 : most, 0, '\0', variants);
  std::sort(variants.begin(), variants.end(), [](const auto& a, const auto& b) {
    return a.digest != b.digest ? a.digest < b.digest : a.edits < b.edits;
  });
  variants.erase(std::unique(variants.begin(), variants.end(),
                             [](const auto& a, const auto& b) { return a.digest == b.digest; }),
                 variants.end());
  return variants;
}

std::size_t storedDeletions(std::size_t keyLength) {
  return keyLength >= 8 ? 2 : keyLength >= 4 ? 1 : 0;
}

}  // namespace pelsund
