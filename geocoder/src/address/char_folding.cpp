#include "address/char_folding.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "data_error.h"

namespace pelsund {
namespace {

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    throw DataError(std::string("cannot load ICU's ") + what + ": " + u_errorName(status));
  }
}

// Decodes the UTF-8 sequence at `bytes[pos]`; returns its length, 0 when it is malformed.
std::size_t decodeUtf8(std::string_view bytes, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t codePoint = 0;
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

icu::UnicodeString fromCp437(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, void (*)(UConverter*)> cp437(ucnv_open("ibm-437", &status),
                                                                  ucnv_close);
  check(status, "code page 437 converter");
  icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), cp437.get(),
                          status);
  check(status, "code page 437 converter");
  return text;
}

bool isAsciiLetterOrDigit(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Case folded and decomposed, the text is ASCII letters with combining marks for nearly every
// German, French or Scandinavian address. The marks are dropped, except that a diaeresis on a,
// o or u is the German umlaut and written as an e. Returns false when a letter outside ASCII
// is left (such as "ø", "ł" or another script), which only a transliterator can write.
bool stripMarks(const icu::UnicodeString& decomposed, icu::UnicodeString& out) {
  constexpr UChar32 diaeresis = 0x0308;
  bool foreignLetter = false;
  UChar32 base = 0;
  for (std::int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    if (u_getCombiningClass(c) != 0 || u_charType(c) == U_NON_SPACING_MARK) {
      if (!isAsciiLetterOrDigit(base)) {
        out.append(c);
      } else if (c == diaeresis && (base == 'a' || base == 'o' || base == 'u')) {
        out.append(UChar32{'e'});
      }
      continue;
    }
    base = c;
    foreignLetter = foreignLetter || (c >= 0x80 && u_isalpha(c));
    out.append(c);
  }
  return !foreignLetter;
}

// Creating the transliterator costs about 10 ms a process (ICU loads its rules), far above a
// lookup's budget, so it is only made for text that needs it.
icu::Transliterator& toAscii() {
  static const std::unique_ptr<icu::Transliterator> transliterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    check(status, "transliterator to Latin ASCII");
    return made;
  }();
  return *transliterator;
}

}  // namespace

bool looksLikeUtf8(std::string_view bytes) {
  bool multiByte = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = decodeUtf8(bytes, pos);
    if (length == 0) return false;
    multiByte = multiByte || length > 1;
    pos += length;
  }
  return multiByte;
}

std::string foldCharacters(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  icu::UnicodeString text =
      ascii || looksLikeUtf8(bytes)
          ? icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(),
                                                          static_cast<std::int32_t>(bytes.size())))
          : fromCp437(bytes);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFKDInstance(status);
  check(status, "decomposition tables");
  const icu::UnicodeString decomposed = decompose->normalize(text.foldCase(), status);
  check(status, "decomposition tables");

  icu::UnicodeString latin;
  if (!stripMarks(decomposed, latin)) toAscii().transliterate(latin);

  std::string out;
  out.reserve(static_cast<std::size_t>(latin.length()));
  for (std::int32_t i = 0; i < latin.length(); ++i) {
    const char16_t c = latin[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (isAsciiLetterOrDigit(c)) {
      out += static_cast<char>(c);
    } else if (!U16_IS_TRAIL(c)) {
      out += ' ';
    }
  }
  return out;
}

}  // namespace pelsund
