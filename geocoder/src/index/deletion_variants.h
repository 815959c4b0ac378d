#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelsund {

/// The digests (31 bits of FNV-1a) of `key` and of every text that deleting one to `most` of its
/// bytes leaves, each once, in no particular order. Two keys at most `most` edits apart (a
/// byte replaced, added, deleted, or two swapped) share one, so the stored digests of the keys
/// of an index find a misspelt key's near ones by the misspelt key's own digests. Keys longer
/// than `longestKey` give the digest of the key alone.
std::vector<std::int64_t> deletionVariants(std::string_view key, std::size_t most);

/// Beyond this length a key has too many variants to store; no name of a town is as long.
inline constexpr std::size_t longestKey = 48;

/// How many deletions the variants of a town key stored in the index hold: enough that a key
/// is found from a name as far off as the lookup's typo rules take (one edit from five
/// letters, two from ten), which a key two letters shorter still can be.
std::size_t storedDeletions(std::size_t keyLength);

}  // namespace pelsund
