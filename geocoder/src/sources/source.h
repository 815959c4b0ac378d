#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "address/address_query.h"
#include "protocol/answer.h"

namespace pelsund {

/// What an answer was matched against, so that a person can see why an address was placed
/// where it was. Fields that a source does not know stay empty.
struct Match {
  /// "node", "way" or "relation" for an OpenStreetMap object, with its id; "register" for a
  /// row of an address register, with its line.
  std::string osmType;
  std::int64_t osmId = 0;
  std::string street;
  std::string houseNumber;
  std::string postcode;
  std::string town;
  /// Anything else worth showing, such as the gazetteer line or a town's country.
  std::string note;
};

/// An answer, the source that gave it (its name in the chain) and what it matched.
struct Finding {
  Answer answer;
  std::string source;
  Match match;
};

/// One place that positions come from. Sources read their data when first asked, so that a
/// chain whose first source answers never pays for the others.
class Source {
 public:
  virtual ~Source() = default;

  /// The position of `query`, or none when the source does not know the address. Data that
  /// cannot be read throws `DataError`; lesser problems (a malformed line) are reported on
  /// `diagnostics`. The finding's `source` is left for the chain to fill.
  virtual std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) = 0;
};

}  // namespace pelsund
