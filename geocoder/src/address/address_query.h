#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "address/address_clues.h"

namespace pelsund {

/// One way of reading which words of an address name the street and which the town.
struct StreetReading {
  /// The street's key (`streetKey`).
  std::string street;
  /// The town phrases that go with it (`placeKey` form), likeliest first; may be empty.
  std::vector<std::string> towns;
};

/// An address as the sources search it, read once per lookup. It accepts the forms of an
/// address book: "Street Number, Postcode Town", "Street Number, Town", the town first, no
/// commas, a country name before or after, a country prefix on the postcode ("D-", "A-",
/// "CH-", "FL-"), house numbers such as "12a", "12 a", "12-14" and "12/1".
struct AddressQuery {
  /// The bytes as given (CP437 or UTF-8).
  std::string raw;
  /// The whole address in the form of `normaliseAddress`; empty when it holds no word.
  std::string normalised;
  /// What the address tells about its town and country, for the world's towns.
  AddressClues clues;
  /// The readings of street and town, likeliest first; empty when no street is named.
  std::vector<StreetReading> readings;
  /// The house number key (`houseNumberKeys`), or empty.
  std::string houseNumber;
  /// The postcode key (`postcodeKey`), or empty.
  std::string postcode;
  /// The ISO 3166 code of the country a prefix or a country name gives, or empty.
  std::string countryCode;
  /// Every town phrase of the readings and of the address without a street, likeliest first.
  std::vector<std::string> towns;
};

/// `address` read into its parts.
AddressQuery parseAddressQuery(std::string_view address);

}  // namespace pelsund
