// Reading arbitrary lines as an address register's, CSV or GeoJSON: every line either gives
// an address on the earth with a number, a street and short texts, or a reason, and nothing
// else; a first CSV line without the needed columns is refused.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "builder/register_reader.h"
#include "data_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelsund;
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  RegisterLines lines(data[0] % 2 == 0);
  try {
    while (!input.empty()) {
      const std::size_t end = input.find('\n');
      const std::string_view line = input.substr(0, end);
      input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
      const char* problem = nullptr;
      const auto address = lines.read(line, problem);
      if (address && problem != nullptr) std::abort();
      if (!address) continue;
      if (!(std::abs(address->at.lat) <= 90) || !(std::abs(address->at.lon) <= 180)) std::abort();
      if (address->number.empty() || address->street.empty()) std::abort();
      for (const std::string* text :
           {&address->number, &address->street, &address->postcode, &address->town}) {
        if (text->size() > 200) std::abort();
        for (const char c : *text) {
          if (static_cast<unsigned char>(c) < 0x20) std::abort();
        }
      }
    }
  } catch (const DataError&) {
    return 0;
  }
  return 0;
}
