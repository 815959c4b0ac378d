#include "address/address_query.h"

#include "address/normalise.h"

namespace pelsund {

AddressQuery parseAddressQuery(std::string_view address) {
  AddressQuery query;
  query.raw = std::string(address);
  query.normalised = normaliseAddress(address);
  query.clues = readAddressClues(address);
  return query;
}

}  // namespace pelsund
