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

}  // namespace pelsund
