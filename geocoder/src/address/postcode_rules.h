#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelsund {

/// A postcode written with what says its country.
struct PrefixedPostcode {
  /// The postcode's key (`postcodeKey`).
  std::string key;
  /// The ISO 3166 code of its country; empty when the prefix names a country whose postcodes
  /// have another number of digits ("D-9490").
  std::string country;
  /// True when a country prefix said the country ("D-79098"), false when the form of the
  /// postcode did ("36067-1234").
  bool byPrefix = false;
};

/// The postcode that one piece of an address, without blanks, is: a known country prefix, a
/// dash and the digits of a postcode of that country ("D-79098", "LI-9490", "a-6800"), or a US
/// ZIP code with its four more digits ("36067-1234"). None for anything else.
std::optional<PrefixedPostcode> readPrefixedPostcode(std::string_view piece);

/// True when a number of `digits` digits may be a postcode: 4 or 5, as the postcodes that are
/// one number are.
bool mayBePostcode(std::size_t digits);

/// The country (ISO 3166) that a normalised word before a postcode of `digits` digits names, or
/// empty: a country prefix written apart at the start of a part ("fl" of "FL 9490", `startsPart`)
/// or a US state before a ZIP code ("al" of "AL 36067"; "de" is Germany, not Delaware).
std::string countryBeforePostcode(std::string_view word, bool startsPart, std::size_t digits);

/// True when a postcode of `digits` digits may be one of `country` (an ISO 3166 code): always
/// for the countries whose postcodes are not one number of 4 or 5 digits.
bool postcodeMayBeOf(const std::string& country, std::size_t digits);

/// True when the postcodes of `country` are `digits` digits long, for the countries whose
/// postcodes are one number of 4 or 5 digits.
bool postcodeFits(const std::string& country, std::size_t digits);

}  // namespace pelsund
