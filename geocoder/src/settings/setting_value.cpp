#include "settings/setting_value.h"

#include <charconv>
#include <cstdio>

namespace pelsund {
namespace {

std::string shortest(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

[[noreturn]] void refuse(const std::string& key, std::string_view text, const char* what,
                         const std::string& least, const std::string& most) {
  throw SettingError(key, key + " must be " + what + " from " + least + " to " + most + ", not \"" +
                              std::string(text) + "\"");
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
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most) {
    refuse(key, text, "a whole number", std::to_string(least), std::to_string(most));
  }
  return value;
}

double decimalSetting(const std::string& key, std::string_view text, double least, double most) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // Written so that NaN fails too.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !(value >= least && value <= most)) {
    refuse(key, text, "a number", shortest(least), shortest(most));
  }
  return value;
}

unsigned long long sizeSetting(const std::string& key, std::string_view text,
                               unsigned long long least, unsigned long long most) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  const int shift = unit == "K" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : unit.empty() ? 0 : -1;
  // The shifted value must not wrap: compared before the shift.
  if (text.empty() || error != std::errc() || end == text.data() || shift < 0 ||
      value > (most >> shift) || (value << shift) < least) {
    refuse(key, text, "a size in bytes (or with K, M or G)", sizeText(least), sizeText(most));
  }
  return value << shift;
}

}  // namespace pelsund
