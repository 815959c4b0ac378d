#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// The version of the keys below and of `normaliseAddress` beneath them. An index stores the
/// version it was built with and is refused by any other, so change it with every change to
/// how names, numbers or postcodes are keyed.
/// Version 2: letters folded with utf8proc, other scripts transliterated to Latin.
/// Version 3: street keys spell out US street types and directions, and "St." for Sankt.
/// Version 4: other scripts transliterated run by run, so that a Han or Ethiopic name written
/// against Latin letters may part into words differently.
/// Version 5: place keys shorten the words that join a town to its river or region ("an der"
/// to "a d"), and read "St." as Sankt.
inline constexpr int normaliserVersion = 5;

/// The key of a street name: its normalised words without blanks, so that "Schaaner Strasse",
/// "Schaanerstrasse" and "Schaaner Str." meet. A US street type ending the name and a direction
/// at either end are spelled out, and "St." elsewhere reads Sankt: "N Main St" and "North Main
/// Street" meet, as do "St. Markusgasse" and "Sankt Markusgasse".
std::string streetKey(std::string_view name);

/// The key of a street name given as its normalised words, as `streetKey` makes it.
std::string streetKeyOfWords(std::vector<std::string> words);

/// True when the normalised word is a US street type, short or long ("ln", "lane").
bool isStreetType(std::string_view word);

/// True when the normalised word is a direction, short or long ("ne", "northeast").
bool isDirection(std::string_view word);

/// The key of a town or place name: the name normalised, as `placeKeyOfWords` keys it.
std::string placeKey(std::string_view name);

/// The key of a town or place name given as its normalised words. A preposition inside the
/// name, before the river, region or town that tells it from others of its name, is shortened
/// to its initial, and an article after it too, as addresses and official names often write
/// them: "Lauf an der Pegnitz" and "Lauf a.d. Pegnitz" meet in "lauf a d pegnitz", "Weil am
/// Rhein" and "Weil a. Rhein" in "weil a rhein". "St." and "Saint" before another word read
/// Sankt, as in street keys: "St. Pölten" and "Sankt Pölten" meet.
std::string placeKeyOfWords(std::string_view words);

/// The keys of a house number value: lower case, without blanks, with "-" and "/" kept
/// ("12 A" gives "12a", "12-14" stays). A list such as "12;14" or "12,14" gives each number.
std::vector<std::string> houseNumberKeys(std::string_view value);
/// As `houseNumberKeys`, into `keys`, whose room is kept from one call to the next.
void houseNumberKeys(std::string_view value, std::vector<std::string>& keys);

/// The leading whole number of a house number key ("12a" and "12-14" give 12), or -1.
long houseNumberBase(std::string_view key);

/// The key of a postcode: upper case without blanks and without a country prefix ("LI-9496"
/// and "FL-9496" give "9496").
std::string postcodeKey(std::string_view value);

/// How many edits turn `a` into `b`, or `most` + 1 when more do: a letter replaced, added or
/// dropped, or two neighbours swapped. An umlaut written as two letters ("ue") counts as one
/// letter, so that "mihleweg" is one edit from "muehleweg", as "Mihleweg" from "Mühleweg".
std::size_t editsApart(std::string_view a, std::string_view b, std::size_t most);

/// The most edits (`editsApart`) at which a name keyed `key` still meets another: none for a
/// key of fewer than 5 letters, where one edit makes another word, two from 10 letters, else one.
std::size_t editsTolerated(std::string_view key);

}  // namespace pelsund
