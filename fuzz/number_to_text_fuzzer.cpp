// Number texts both ways: every finite single-precision value shows as a sign position and at
// most 7 significant digits, and the text reads back as the C library reads it, within half a
// unit of its 7th digit of the value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(float)) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) return 0;

  const std::string text(tarvek::numberToText(value));
  if (text.empty() || text.size() > 14 || text.back() == ' ') std::abort();
  if (text[0] != (std::signbit(value) && value != 0 ? '-' : ' ')) std::abort();
  if (value == 0) {
    if (text != " 0") std::abort();
    return 0;
  }
  const double read = tarvek::textToNumber(text);
  if (read != std::strtod(text.c_str(), nullptr)) std::abort();
  const double exact = value;
  if (std::fabs(read - exact) > 5.0001e-7 * std::fabs(exact)) std::abort();
  // The text is stable: the value it reads as shows as the same text.
  if (std::string(tarvek::numberToText(static_cast<float>(read))) != text) std::abort();
  return 0;
}
