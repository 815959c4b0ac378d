#include "address/char_folding.h"

#include <iterator>

namespace pelsund {
namespace {

// CP437 0x80 to 0xA5; an empty entry is a symbol, not a letter.
constexpr const char* cp437Letters[] = {
    "c",  "ue", "e", "a", "ae", "a", "a", "c", "e", "e", "e", "i", "i", "i", "ae", "a",
    "e",  "ae", "ae", "o", "oe", "o", "u", "u", "y", "oe", "ue", "", "", "", "", "f",
    "a",  "i",  "o", "u", "n", "n"};
static_assert(std::size(cp437Letters) == 0xA6 - 0x80);
constexpr unsigned char cp437SharpS = 0xE1;

// U+00C0 to U+00FF; the two empty entries are the multiplication and division signs.
constexpr const char* latin1Letters[] = {
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e",  "i", "i", "i",  "i",
    "d", "n", "o", "o", "o",  "o", "oe", "",  "o", "u", "u", "u",  "ue", "y", "th", "ss",
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e",  "i", "i", "i",  "i",
    "d", "n", "o", "o", "o",  "o", "oe", "",  "o", "u", "u", "u",  "ue", "y", "th", "y"};
static_assert(std::size(latin1Letters) == 0x100 - 0xC0);

// U+0100 to U+017F, one base letter each; '1' stands for "ij", '2' for "oe".
constexpr std::string_view latinExtendedA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii11jjkkkllllllllll"
    "nnnnnnnnnoooooo22rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(latinExtendedA.size() == 0x180 - 0x100);

// Decodes the UTF-8 sequence at `bytes[pos]`; returns its length, 0 when it is malformed.
std::size_t decodeUtf8(std::string_view bytes, std::size_t pos, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  std::size_t length = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

void appendAscii(std::string& out, unsigned char c) {
  if (c >= 'A' && c <= 'Z') {
    out += static_cast<char>(c - 'A' + 'a');
  } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
    out += static_cast<char>(c);
  } else {
    out += ' ';
  }
}

void appendLetter(std::string& out, const char* letter) { out += *letter ? letter : " "; }

bool isCombiningMark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// A decomposed umlaut (vowel + combining diaeresis) folds like the composed one.
void appendCombiningMark(std::string& out, char32_t mark) {
  constexpr char32_t diaeresis = 0x0308;
  if (mark == diaeresis && !out.empty() &&
      (out.back() == 'a' || out.back() == 'o' || out.back() == 'u')) {
    out += 'e';
  }
}

void appendCodePoint(std::string& out, char32_t c, std::string_view original) {
  if (c < 0x80) {
    appendAscii(out, static_cast<unsigned char>(c));
  } else if (c >= 0xC0 && c <= 0xFF) {
    appendLetter(out, latin1Letters[c - 0xC0]);
  } else if (c >= 0x100 && c <= 0x17F) {
    const char base = latinExtendedA[c - 0x100];
    out += base == '1' ? "ij" : base == '2' ? "oe" : std::string(1, base);
  } else if (c >= 0x218 && c <= 0x21B) {
    out += c < 0x21A ? 's' : 't';  // Romanian s and t with comma below
  } else if (isCombiningMark(c)) {
    appendCombiningMark(out, c);
  } else if (c < 0xC0 || (c >= 0x2B0 && c <= 0x2FF) || (c >= 0x2000 && c <= 0x2BFF) ||
             (c >= 0x3000 && c <= 0x303F)) {
    // Latin-1 symbols, spacing modifiers, punctuation and symbol blocks separate words.
    out += ' ';
  } else {
    out += original;
  }
}

}  // namespace

bool looksLikeUtf8(std::string_view bytes) {
  bool multiByte = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = decodeUtf8(bytes, pos, c);
    if (length == 0) return false;
    multiByte = multiByte || length > 1;
    pos += length;
  }
  return multiByte;
}

std::string foldCharacters(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  if (looksLikeUtf8(bytes)) {
    for (std::size_t pos = 0; pos < bytes.size();) {
      char32_t c = 0;
      const std::size_t length = decodeUtf8(bytes, pos, c);
      appendCodePoint(out, c, bytes.substr(pos, length));
      pos += length;
    }
    return out;
  }
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      appendAscii(out, c);
    } else if (c < 0x80 + std::size(cp437Letters)) {
      appendLetter(out, cp437Letters[c - 0x80]);
    } else if (c == cp437SharpS) {
      out += "ss";
    } else {
      out += ' ';
    }
  }
  return out;
}

}  // namespace pelsund
