#include "settings/setting_value.h"

#include "settings/number_reading.h"

namespace pelsund {
namespace {

[[noreturn]] void refuse(const std::string& key, std::string_view text, const std::string& what) {
  throw SettingError(key, key + " must be " + what + ", not \"" + std::string(text) + "\"");
}

// A size as the user would write it: in the largest unit that divides it.
std::string sizeText(unsigned long long bytes) {
  for (const char* unit : {"G", "M", "K"}) {
    const int shift = *unit == 'G' ? 30 : *unit == 'M' ? 20 : 10;
    if (bytes != 0 && bytes % (1ULL << shift) == 0) return std::to_string(bytes >> shift) + unit;
  }
  return std::to_string(bytes);
}

}  // namespace

long long wholeSetting(const std::string& key, std::string_view text, long long least,
                       long long most) {
  const auto read = readNumber(text, least, most);
  if (!read) refuse(key, text, numberRange(least, most));
  return read.value;
}

double decimalSetting(const std::string& key, std::string_view text, double least, double most) {
  const auto read = readNumber(text, least, most);
  if (!read) refuse(key, text, numberRange(least, most));
  return read.value;
}

unsigned long long sizeSetting(const std::string& key, std::string_view text,
                               unsigned long long least, unsigned long long most) {
  const char unit = text.empty() ? '\0' : text.back();
  const int shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : 0;
  // The number before the unit, at most what the shift keeps from wrapping.
  const auto read =
      readNumber(shift == 0 ? text : text.substr(0, text.size() - 1), 0ULL, most >> shift);
  if (!read || (read.value << shift) < least) {
    refuse(key, text,
           "a size in bytes (or with K, M or G) from " + sizeText(least) + " to " + sizeText(most));
  }
  return read.value << shift;
}

}  // namespace pelsund
