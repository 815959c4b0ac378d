#include "address/country_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace pelsund {
namespace {

using Spelling = std::pair<std::string_view, std::string_view>;

// The old letters of the international vehicle codes and the ISO codes now used beside them,
// sorted.
constexpr std::array<Spelling, 19> postcodePrefixes = {{{"a", "AT"},
                                                        {"at", "AT"},
                                                        {"b", "BE"},
                                                        {"be", "BE"},
                                                        {"ch", "CH"},
                                                        {"cz", "CZ"},
                                                        {"d", "DE"},
                                                        {"de", "DE"},
                                                        {"dk", "DK"},
                                                        {"f", "FR"},
                                                        {"fl", "LI"},
                                                        {"fr", "FR"},
                                                        {"i", "IT"},
                                                        {"it", "IT"},
                                                        {"l", "LU"},
                                                        {"li", "LI"},
                                                        {"lu", "LU"},
                                                        {"nl", "NL"},
                                                        {"pl", "PL"}}};

// A country's name: `length` letters at `offset` of `countryNameText`.
struct CountryName {
  std::uint32_t offset;
  std::uint8_t length;
  char code[3];
};

// A region's name: `length` letters at `offset` of `regionNameText`.
struct RegionName {
  std::uint32_t offset;
  std::uint8_t length;
};

// Every country's names, and the regions whose names end in one, normalised and sorted: made
// at build time by tools/country_name_table.
#include "country_name_table.inc"

constexpr std::string_view nameOf(const CountryName& entry) {
  return std::string_view(countryNameText + entry.offset, entry.length);
}

constexpr std::string_view nameOf(const RegionName& entry) {
  return std::string_view(regionNameText + entry.offset, entry.length);
}

// Needs `table` in ascending byte order of the spellings, which nothing here checks: an entry
// added out of place can make itself or others unfindable without an error. A blank sorts before
// the letters, so "united states" precedes "united states of america". `N` is deduced, so the same
// code serves tables of different lengths.
template <std::size_t N>
std::string lookUp(const std::array<Spelling, N>& table, std::string_view key) {
  // Finds the first spelling not less than `key`, which need not be equal to it: "dd" lands on
  // "de", and "z" runs past the end. The comparison takes the table entry first and the key
  // second, the order in which `std::lower_bound` calls it.
  const auto known =
      std::lower_bound(table.begin(), table.end(), key,
                       [](const Spelling& s, std::string_view k) { return s.first < k; });
  // The end test has to come first, since `known` may not be dereferenced there. The equality test
  // then turns near misses such as "dd" into an empty result. An empty key lands on the first
  // entry, differs from it and gives an empty string too.
  return known != table.end() && known->first == key ? std::string(known->second) : "";
}

constexpr std::string_view nameOfEither(const RegionName& entry) { return nameOf(entry); }
constexpr std::string_view nameOfEither(std::string_view name) { return name; }

constexpr std::size_t wordsOf(std::string_view name) {
  return static_cast<std::size_t>(std::count(name.begin(), name.end(), ' ')) + 1;
}

static_assert(std::all_of(std::begin(countryNames), std::end(countryNames),
                          [](const CountryName& c) {
                            return wordsOf(nameOf(c)) <= longestCountryName;
                          }),
              "a country name has more words than longestCountryName");

}  // namespace

// Expects the letters alone, without the hyphen or digits: "fl" gives "LI", but "fl-" or "FL"
// gives an empty string.
std::string countryOfPostcodePrefix(std::string_view prefix) {
  return lookUp(postcodePrefixes, prefix);
}

std::string countryOfName(std::string_view name) {
  const auto known =
      std::lower_bound(std::begin(countryNames), std::end(countryNames), name,
                       [](const CountryName& c, std::string_view key) { return nameOf(c) < key; });
  return known != std::end(countryNames) && nameOf(*known) == name ? std::string(known->code) : "";
}

bool isRegionEndingInCountryName(std::string_view name) {
  return std::binary_search(
      std::begin(regionNames), std::end(regionNames), name,
      [](const auto& a, const auto& b) { return nameOfEither(a) < nameOfEither(b); });
}

// Some codes have a second meaning in this file: "de" and "fl" are also postcode prefixes, for
// "DE" and "LI". A true result therefore does not settle the country by itself.
bool isUsStateCode(std::string_view word) {
  // The 50 states and "dc", kept in ascending order for the binary search below; the array length
  // has to change with the list.
  static constexpr std::array<std::string_view, 51> codes = {
      "ak", "al", "ar", "az", "ca", "co", "ct", "dc", "de", "fl", "ga", "hi", "ia",
      "id", "il", "in", "ks", "ky", "la", "ma", "md", "me", "mi", "mn", "mo", "ms",
      "mt", "nc", "nd", "ne", "nh", "nj", "nm", "nv", "ny", "oh", "ok", "or", "pa",
      "ri", "sc", "sd", "tn", "tx", "ut", "va", "vt", "wa", "wi", "wv", "wy"};
  return std::binary_search(codes.begin(), codes.end(), word);
}

}  // namespace pelsund
