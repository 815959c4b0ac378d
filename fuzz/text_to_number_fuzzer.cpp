// The number reader over arbitrary bytes: it ends in a finite value or in failure 6 or 13,
// and plain decimals read as the C library reads them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "failure/fatal_error.h"
#include "text/number_text.h"

namespace {

/// Digits, at most one point, nothing else, at most 15 digits: read exactly alike everywhere.
bool isPlainDecimal(const std::string& text) {
  if (text.empty() || text.size() > 16 || text == ".") return false;
  int points = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return points <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  double value = 0;
  try {
    value = tarvek::textToNumber(text);
  } catch (const tarvek::FatalError& error) {
    if (error.number() != tarvek::failure::overflow &&
        error.number() != tarvek::failure::typeMismatch) {
      std::abort();
    }
    return 0;
  }
  if (!std::isfinite(value)) std::abort();
  if (isPlainDecimal(text) && value != std::strtod(text.c_str(), nullptr)) std::abort();
  return 0;
}
