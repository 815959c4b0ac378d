#include "online/address_text.h"

#include <iconv.h>

#include <algorithm>

#include "address/char_folding.h"

namespace pelsund {

std::string utf8Address(std::string_view address) {
  const bool ascii = std::all_of(address.begin(), address.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || looksLikeUtf8(address)) return std::string(address);
  const iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(address);
  // Every CP437 byte becomes at most three bytes of UTF-8.
  std::string utf8(address.size() * 3, '\0');
  std::string input(address);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = utf8.data();
  std::size_t outLeft = utf8.size();
  iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  utf8.resize(utf8.size() - outLeft);
  return utf8;
}

}  // namespace pelsund
