#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// What a token of an address is read as.
enum class TokenKind : std::uint8_t {
  /// A word of a name: of the street, the town, or a country not recognised as one.
  word,
  /// A house number: "12", "12a", "12-14", "12/1", "10a-d", "10a/b".
  houseNumber,
  /// A postcode, with the country prefix written onto it if any ("D-79098").
  postcode,
  /// Letters that say the country of the postcode beside them ("A" of "A 6800", "AL 36067").
  postcodeCountry,
  /// A word of the name of a country ("Fürstentum Liechtenstein").
  countryName,
  /// A word that names nothing ("Nr." before a house number).
  filler,
};

/// What a word says about the street it is part of.
enum class StreetWordKind : std::uint8_t {
  /// Nothing the analysis knows of streets.
  none,
  /// A German street word, alone or ending the word: "strasse", "weg", "gasse", "platz", ...
  german,
  /// A US street type, short or long: "st", "ave", "lane", ...
  streetType,
  /// A direction, short or long: "n", "ne", "north", ...
  direction,
};

/// One token of an address as read: what it says in normalised form, where it stands in the
/// original, and what it is read as.
struct QueryToken {
  /// For a word its normalised form (`normaliseAddress`: "Str." gives "strasse"); for a house
  /// number its key (`houseNumberKeys`, "10 a-d" gives "10a-d"); for a postcode its key
  /// ("D-79098" gives "79098").
  std::string text;
  /// Where the bytes of `AddressQuery::raw` it was read from begin.
  std::uint32_t begin = 0;
  /// Where they end, past the last; one character that gives several words ("¼" gives "1 4")
  /// gives each of them its bytes.
  std::uint32_t end = 0;
  /// Which of the parts that commas and semicolons divide the address into holds it, from 0.
  std::uint32_t part = 0;
  /// What it is read as.
  TokenKind kind = TokenKind::word;
  /// For a word, what kind of street word it is.
  StreetWordKind streetWord = StreetWordKind::none;
  /// True for a word written short with a full stop after it ("Bahng.", "Hl.").
  bool shortened = false;
};

/// One way of reading which words of an address name the street and which the town.
struct StreetReading {
  /// The street's key (`streetKey`).
  std::string street;
  /// The town phrases that go with it (`placeKey` form), likeliest first; may be empty.
  std::vector<std::string> towns;
  /// The indices into `AddressQuery::tokens` of the words read as the street.
  std::vector<std::uint32_t> streetTokens;
  /// How much less likely this reading is than the likeliest one: 0 for the street as written
  /// with the town where the address puts it, 1 more with a shortened word spelled out, 2 more
  /// for each word of a town read in front of (or, with the number first, behind) the street.
  int penalty = 0;
};

/// An address read once for every source: decoded, folded and divided into tokens once, each
/// token classified once. It accepts the forms of an address book: "Street Number, Postcode
/// Town", "Street Number, Town", the town first, no commas, a country name before or after, a
/// country prefix on the postcode ("D-", "A-", "CH-", "FL-"), house numbers such as "12a",
/// "12 a", "12-14", "12/1", "10a-d" and "10 a-d".
struct AddressQuery {
  /// The bytes as given (CP437 or UTF-8).
  std::string raw;
  /// The bytes in UTF-8 (`utf8Text`), as servers take them.
  std::string utf8;
  /// The whole address in the form of `normaliseAddress`; empty when it holds no word.
  std::string normalised;
  /// Every token, in the order of the address.
  std::vector<QueryToken> tokens;
  /// The readings of street and town, likeliest first (by `penalty`); empty when no street is
  /// named.
  std::vector<StreetReading> readings;
  /// The house number key (`houseNumberKeys`), or empty.
  std::string houseNumber;
  /// The postcode key (`postcodeKey`), or empty.
  std::string postcode;
  /// The ISO 3166 code of the country that candidates must lie in, or empty: a country name
  /// outranks a prefix written onto the postcode ("D-79098"), which outranks letters written
  /// apart before it ("A 6800", a US state) and the form of a US ZIP+4 code.
  std::string countryCode;
  /// Every country (ISO 3166) that the address decides by those means, each once, in the order
  /// they were read; empty when it decides none.
  std::vector<std::string> countries;
  /// Every town phrase of the readings and of the address without a street, likeliest first.
  std::vector<std::string> towns;
  /// The runs of words that may name a town for a search over the world's towns, the likeliest
  /// first: the words after a postcode and the runs they begin with, then, from the parts
  /// without a postcode, whole parts and their runs from the last part to the second, then
  /// the first part (usually the street) and its runs. Longer runs come before the shorter
  /// ones inside them; no run holds a number, a postcode or a country's name. When a house
  /// number shows which words are the street's and other words remain, no run holds a word of
  /// the likeliest reading's street.
  std::vector<std::string> townPhrases;
  /// The phrases that may name a country in a list of country names the analysis does not
  /// know: each part made of words only, and the last one to three words of the address.
  std::vector<std::string> countryPhrases;
};

/// `address` read into its parts. Throws `DataError` for an address longer than
/// `maxAddressBytes` (protocol/request.h) and when the libraries that fold letters cannot be
/// loaded.
AddressQuery parseAddressQuery(std::string_view address);

}  // namespace pelsund
