#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelsund {

/// A text that deleting bytes of a key leaves, by its digest (31 bits of FNV-1a), with the
/// edits its deletions count as: one a byte, and one for an umlaut written out ("ue") deleted
/// whole, as `editsApart` counts it.
struct DeletionVariant {
  std::int64_t digest;
  std::size_t edits;
};

/// `key` and every text that deleting one to `most` of its bytes leaves, each once with the
/// fewest edits that reach it, in no particular order. Two keys at most `most` edits apart (a
/// byte replaced, added, deleted, or two swapped) share one that each reaches in at most `most`
/// edits, so the stored variants of the keys of an index find a misspelt key's near ones by
/// the misspelt key's own. Keys longer than `longestKey` give the key alone.
std::vector<DeletionVariant> deletionVariants(std::string_view key, std::size_t most);

/// Beyond this length a key has too many variants to store; no name of a town is as long.
inline constexpr std::size_t longestKey = 48;

/// How many deletions the variants of a town key stored in the index hold: enough that a key
/// is found from a name as far off as the lookup's typo rules take (one edit from five
/// letters, two from ten), which a key two letters shorter still can be.
std::size_t storedDeletions(std::size_t keyLength);

}  // namespace pelsund
