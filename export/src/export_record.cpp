/*
 * Sorts a geocoder's accuracy into a precision class, names that class and formats coordinates for
 * the outputs.
 */
#include "export_record.h"

#include <charconv>

namespace tarvek::exporter {

Precision precisionOf(std::optional<int> accuracy) {
  if (!accuracy) return Precision::unknown;
  if (*accuracy >= 8) return Precision::address;
  if (*accuracy >= 6) return Precision::street;
  return Precision::coarse;
}

std::string_view precisionName(Precision precision) {
  switch (precision) {
    case Precision::address:
      return "address";
    case Precision::street:
      return "street";
    case Precision::coarse:
      return "town";
    case Precision::unknown:
      break;
  }
  return "unknown";
}

std::string coordinateText(double value) {
  char digits[32];
  // The shortest form of a double takes at most 24 characters, as -2.2250738585072014e-308 does,
  // so the buffer suffices and no error is checked.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

}  // namespace tarvek::exporter
