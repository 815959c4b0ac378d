#include "index/register_origin.h"

#include "address/keys.h"
#include "index/address_numbers.h"

namespace pelsund {

std::string registerOf(Database& db, std::string_view street, std::string_view postcode,
                       std::string_view town, std::string_view houseNumber, std::int64_t line) {
  // By the street index; a register's rows are its own, apart from any extract's.
  Statement select(db,
                   "SELECT extracts.name, addresses.numbers FROM addresses JOIN extracts ON "
                   "extracts.id = addresses.extract WHERE street_key = ?1 AND postcode = ?2 AND "
                   "street = ?3 AND town = ?4");
  const std::string key = streetKey(street);
  select.bind(1, std::string_view(key)).bind(2, postcode).bind(3, street).bind(4, town);
  while (select.step()) {
    bool listed = false;
    forEachNumber(select.textView(1), "", [&](const NumberEntry& entry) {
      listed = listed ||
               (entry.osmType == 'a' && entry.osmId == line && entry.houseNumber == houseNumber);
    });
    if (listed) {
      std::string name = select.text(0);
      select.reset();
      return name;
    }
  }
  return {};
}

}  // namespace pelsund
