/*
 * Turns short lower-case words of an address into ISO 3166 country codes and tells whether a word
 * is a US state code. The two country functions pass their own table to one shared binary search,
 * `lookUp`, while the state check searches a list of its own. The tables are compile-time
 * constants and nothing is changed at run time, so calls may come in any order. Matching is exact,
 * byte for byte: a caller has to fold case, accents and punctuation beforehand, and a word that is
 * not listed gives an empty string or false.
 */
#include "address/country_names.h"

#include <algorithm>
#include <array>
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

// Country names as written in addresses, normalised and sorted.
constexpr std::array<Spelling, 50> countryNames = {{{"allemagne", "DE"},
                                                    {"austria", "AT"},
                                                    {"autriche", "AT"},
                                                    {"belgien", "BE"},
                                                    {"belgique", "BE"},
                                                    {"belgium", "BE"},
                                                    {"brd", "DE"},
                                                    {"czechia", "CZ"},
                                                    {"daenemark", "DK"},
                                                    {"danmark", "DK"},
                                                    {"denmark", "DK"},
                                                    {"deutschland", "DE"},
                                                    {"etats unis", "US"},
                                                    {"france", "FR"},
                                                    {"francia", "FR"},
                                                    {"frankreich", "FR"},
                                                    {"fuerstentum liechtenstein", "LI"},
                                                    {"germania", "DE"},
                                                    {"germany", "DE"},
                                                    {"italia", "IT"},
                                                    {"italie", "IT"},
                                                    {"italien", "IT"},
                                                    {"italy", "IT"},
                                                    {"liechtenstein", "LI"},
                                                    {"luxembourg", "LU"},
                                                    {"luxemburg", "LU"},
                                                    {"nederland", "NL"},
                                                    {"netherlands", "NL"},
                                                    {"niederlande", "NL"},
                                                    {"oesterreich", "AT"},
                                                    {"osterreich", "AT"},
                                                    {"poland", "PL"},
                                                    {"polen", "PL"},
                                                    {"polska", "PL"},
                                                    {"principality of liechtenstein", "LI"},
                                                    {"principato del liechtenstein", "LI"},
                                                    {"principato di liechtenstein", "LI"},
                                                    {"principaute de liechtenstein", "LI"},
                                                    {"principaute du liechtenstein", "LI"},
                                                    {"schweiz", "CH"},
                                                    {"stati uniti", "US"},
                                                    {"suisse", "CH"},
                                                    {"svizzera", "CH"},
                                                    {"switzerland", "CH"},
                                                    {"tschechien", "CZ"},
                                                    {"united states", "US"},
                                                    {"united states of america", "US"},
                                                    {"us", "US"},
                                                    {"usa", "US"},
                                                    {"vereinigte staaten", "US"}}};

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

}  // namespace

// Expects the letters alone, without the hyphen or digits: "fl" gives "LI", but "fl-" or "FL"
// gives an empty string.
std::string countryOfPostcodePrefix(std::string_view prefix) {
  return lookUp(postcodePrefixes, prefix);
}

// The whole name must match, its words parted by single blanks. A new name of more than four words
// also needs a larger `longestCountryName` in the header.
std::string countryOfName(std::string_view name) { return lookUp(countryNames, name); }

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
