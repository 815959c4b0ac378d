#pragma once

#include <string>
#include <vector>

#include "address/address_query.h"
#include "online/service_reply.h"

namespace pelsund {

/// The parts of the address asked for that a server's result is checked against, keyed as the
/// index keys them.
struct AskedAddress {
  /// The house number (`houseNumberKeys`), empty when none was given.
  std::string houseNumber;
  /// The street as each reading of the address has it (`streetKey`), likeliest first; empty
  /// when no street was named.
  std::vector<std::string> streets;
  /// The postcode (`postcodeKey`), empty when none was given.
  std::string postcode;
  /// The phrases that may name the town (`placeKey`), likeliest first: those of the readings,
  /// then every other run of words that may.
  std::vector<std::string> towns;
  /// The ISO 3166 codes of the countries that the address decides by a postcode prefix or a
  /// country's name; empty when it decides none.
  std::vector<std::string> countries;
};

/// What `query` asks for.
AskedAddress askedAddress(const AddressQuery& query);

/// The accuracy at which `result` agrees with `asked`: its own accuracy while its street,
/// house number, postcode and town fit, less where they do not. 0 when it cannot be taken:
/// another country, or none when a country was asked; another town and postcode; another
/// street in a town or postcode that it does not confirm. A result on another street is at
/// postcode or town level at best; one of another house number of the street at street level.
int agreedAccuracy(const Candidate& result, const AskedAddress& asked);

/// The result of `results` that agrees best with `asked`, the one that confirms most of the
/// parts asked (street or name, house number, postcode, town), the best-ranked of those that
/// confirm as many, as a found answer at the accuracy of its agreement; `Status::unknown` when
/// none agrees at all.
Answer chooseAnswer(const std::vector<Candidate>& results, const AskedAddress& asked);

}  // namespace pelsund
