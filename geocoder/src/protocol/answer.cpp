#include "protocol/answer.h"

#include <charconv>
#include <limits>

namespace pelsund {
namespace {

constexpr int coordinateDecimals = 6;

std::string fixedDecimal(double value) {
  // Room for the largest double written out in full, so that no value can fail.
  char buffer[std::numeric_limits<double>::max_exponent10 + coordinateDecimals + 8];
  // to_chars ignores the locale, so the decimal mark is always a point.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                    coordinateDecimals);
  return std::string(buffer, result.ptr);
}

}  // namespace

Answer answerWithout(Status status) { return Answer{status, 0, 0, 0}; }

Answer foundAt(double latitude, double longitude, int accuracy) {
  return Answer{Status::found, accuracy, latitude, longitude};
}

std::string answerLine(const Answer& answer) {
  std::string line = std::to_string(static_cast<int>(answer.status));
  if (answer.status == Status::found) {
    line += ',' + std::to_string(answer.accuracy) + ',' + fixedDecimal(answer.latitude) + ',' +
            fixedDecimal(answer.longitude);
  } else {
    line += ",0,0,0";
  }
  return line + "\r\n";
}

}  // namespace pelsund
