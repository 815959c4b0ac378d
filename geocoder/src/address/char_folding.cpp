#include "address/char_folding.h"

#include <dlfcn.h>
#include <iconv.h>
#include <unicode/ustring.h>
#include <unicode/utrans.h>
#include <unicode/utypes.h>
#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "data_error.h"

namespace pelsund {
namespace {

std::string cp437ToUtf8(std::string_view bytes) {
  const iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw DataError(std::string("cannot convert from code page 437: ") + std::strerror(errno));
  }
  std::string in(bytes);
  std::string out(3 * bytes.size(), '\0');  // no CP437 character takes more than 3 bytes
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  const std::size_t result = iconv(converter, &from, &left, &to, &room);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) {
    throw DataError(std::string("cannot convert from code page 437: ") + std::strerror(errno));
  }
  out.resize(out.size() - room);
  return out;
}

bool isAsciiLetterOrDigit(utf8proc_int32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isMark(utf8proc_int32_t c) {
  const utf8proc_category_t category = utf8proc_category(c);
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

bool isLetter(utf8proc_int32_t c) {
  const utf8proc_category_t category = utf8proc_category(c);
  return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
}

void appendUtf8(std::string& out, utf8proc_int32_t c) {
  utf8proc_uint8_t bytes[4];
  out.append(reinterpret_cast<const char*>(bytes),
             static_cast<std::size_t>(utf8proc_encode_char(c, bytes)));
}

// ICU's transliterators, from its library loaded at first need: linking ICU costs every start
// of pelsund about 0.9 ms (relocations and page faults), half of a lookup's budget, and
// creating the transliterator about 10 ms (ICU reads its rules), while few addresses need it.
// The C interface is called by the names ICU gives its functions in this version
// ("utrans_openU_72").
#define PELSUND_NAME_TEXT(name) #name
#define PELSUND_SYMBOL(name) PELSUND_NAME_TEXT(name)

class LatinAsciiTransliterator {
 public:
  LatinAsciiTransliterator()
      : library_(dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) fail(dlerror());
    bind(errorName_, PELSUND_SYMBOL(u_errorName));
    bind(open_, PELSUND_SYMBOL(utrans_openU));
    bind(transliterate_, PELSUND_SYMBOL(utrans_transUChars));
    bind(close_, PELSUND_SYMBOL(utrans_close));
    bind(fromUtf8_, PELSUND_SYMBOL(u_strFromUTF8));
    bind(toUtf8_, PELSUND_SYMBOL(u_strToUTF8));
    const std::u16string id = u"Any-Latin; Latin-ASCII";
    UErrorCode status = U_ZERO_ERROR;
    transliterator_ = open_(id.data(), static_cast<std::int32_t>(id.size()), UTRANS_FORWARD,
                            nullptr, 0, nullptr, &status);
    check(status);
  }

  // The library stays loaded: ICU keeps caches in its own globals until the process ends.
  ~LatinAsciiTransliterator() { close_(transliterator_); }

  std::string transliterate(const std::string& text) const {
    UErrorCode status = U_ZERO_ERROR;
    // Writing Latin may lengthen a text several times ("北京" gives "bei jing").
    std::vector<UChar> units(8 * text.size() + 16);
    std::int32_t length = 0;
    fromUtf8_(units.data(), static_cast<std::int32_t>(units.size()), &length, text.data(),
              static_cast<std::int32_t>(text.size()), &status);
    check(status);
    std::int32_t limit = length;
    transliterate_(transliterator_, units.data(), &length, static_cast<std::int32_t>(units.size()),
                   0, &limit, &status);
    check(status);
    std::string out(4 * static_cast<std::size_t>(length) + 4, '\0');
    std::int32_t written = 0;
    toUtf8_(out.data(), static_cast<std::int32_t>(out.size()), &written, units.data(), length,
            &status);
    check(status);
    out.resize(static_cast<std::size_t>(written));
    return out;
  }

 private:
  [[noreturn]] static void fail(const std::string& why) {
    throw DataError("cannot load ICU's transliterator to Latin ASCII: " + why);
  }
  void check(UErrorCode status) const {
    if (U_FAILURE(status)) fail(errorName_(status));
  }
  template <typename Function>
  void bind(Function& function, const char* symbol) {
    function = reinterpret_cast<Function>(dlsym(library_, symbol));
    if (function == nullptr) fail(std::string("the library lacks ") + symbol);
  }

  void* library_;
  decltype(&u_errorName) errorName_ = nullptr;
  decltype(&utrans_openU) open_ = nullptr;
  decltype(&utrans_transUChars) transliterate_ = nullptr;
  decltype(&utrans_close) close_ = nullptr;
  decltype(&u_strFromUTF8) fromUtf8_ = nullptr;
  decltype(&u_strToUTF8) toUtf8_ = nullptr;
  UTransliterator* transliterator_ = nullptr;
};

const LatinAsciiTransliterator& toAscii() {
  static const LatinAsciiTransliterator transliterator;
  return transliterator;
}

struct CodePoint {
  utf8proc_int32_t value;
  SourceSpan span;
};

// The code points of `utf8`, each decoded once; false at the first malformed sequence.
// `oneBytePerCharacter` gives code point k the span of byte k (`utf8` converted from CP437).
bool decodeUtf8(std::string_view utf8, bool oneBytePerCharacter, std::vector<CodePoint>& out,
                bool& multiByte) {
  const auto* data = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  for (std::size_t pos = 0; pos < utf8.size();) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(data + pos, static_cast<utf8proc_ssize_t>(utf8.size() - pos), &c);
    if (length <= 0) return false;
    multiByte = multiByte || length > 1;
    const auto at = static_cast<std::uint32_t>(oneBytePerCharacter ? out.size() : pos);
    out.push_back(
        {c, {at, oneBytePerCharacter ? at + 1 : at + static_cast<std::uint32_t>(length)}});
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

// Folds code points one at a time. Case folded and decomposed, nearly every German, French or
// Scandinavian address is ASCII letters with combining marks. The marks are dropped, except
// that a diaeresis on a, o or u is the German umlaut and written as an e. A letter outside
// ASCII that is left ("ø", "ł", another script) is written in ASCII by the transliterator,
// with the run of characters outside ASCII around it, which is its context.
class Folder {
 public:
  Folder(std::string& out, std::vector<SourceSpan>* origins) : out_(out), origins_(origins) {}

  void add(utf8proc_int32_t c, SourceSpan span) {
    if (c < 0x80) {
      addDecomposed(c, span);
      return;
    }
    utf8proc_int32_t parts[32];
    int boundClass = 0;
    const auto options =
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD);
    utf8proc_ssize_t length = utf8proc_decompose_char(c, parts, 32, options, &boundClass);
    if (length < 0) throw DataError(std::string("cannot fold letters: ") + utf8proc_errmsg(length));
    if (length > 32) {
      std::vector<utf8proc_int32_t> more(static_cast<std::size_t>(length));
      length = utf8proc_decompose_char(c, more.data(), length, options, &boundClass);
      for (utf8proc_ssize_t i = 0; i < length; ++i) addDecomposed(more[i], span);
      return;
    }
    for (utf8proc_ssize_t i = 0; i < length; ++i) addDecomposed(parts[i], span);
  }

  void finish() { flushRun(); }

 private:
  void addDecomposed(utf8proc_int32_t c, SourceSpan span) {
    constexpr utf8proc_int32_t diaeresis = 0x0308;
    if (c >= 0x80 && isMark(c)) {
      if (!isAsciiLetterOrDigit(base_)) {
        addToRun(c, span, false);  // it belongs to a letter that the transliterator will see
      } else if (c == diaeresis && (base_ == 'a' || base_ == 'o' || base_ == 'u')) {
        emit('e', span);
      }
      return;
    }
    base_ = c;
    if (c < 0x80) {
      flushRun();
      emit(static_cast<char>(c), span);
    } else {
      addToRun(c, span, isLetter(c));
    }
  }

  void addToRun(utf8proc_int32_t c, SourceSpan span, bool letter) {
    if (run_.empty()) runSpan_ = span;
    runSpan_.end = span.end;
    appendUtf8(run_, c);
    runHasLetter_ = runHasLetter_ || letter;
  }

  // A run without a letter is one blank, as any other symbol is.
  void flushRun() {
    if (run_.empty()) return;
    if (runHasLetter_) {
      for (const char byte : toAscii().transliterate(run_)) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
          emit(static_cast<char>(c), runSpan_);
        } else if (c >= 0xC0) {
          emit(' ', runSpan_);  // one blank for the lead byte of what is still not ASCII
        }
      }
    } else {
      emit(' ', runSpan_);
    }
    run_.clear();
    runHasLetter_ = false;
  }

  void emit(char c, SourceSpan span) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (!isAsciiLetterOrDigit(c)) {
      c = ' ';
    }
    out_ += c;
    if (origins_ != nullptr) origins_->push_back(span);
  }

  std::string& out_;
  std::vector<SourceSpan>* origins_;
  utf8proc_int32_t base_ = 0;
  std::string run_;
  SourceSpan runSpan_;
  bool runHasLetter_ = false;
};

bool allAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The fold of `bytes` into `folded`, with the origins of its bytes when asked for, and the
// UTF-8 form of `bytes` into `utf8` when it differs from them; false when `bytes` is UTF-8 as
// it is.
bool fold(std::string_view bytes, std::string& folded, std::vector<SourceSpan>* origins,
          std::string& utf8) {
  folded.reserve(bytes.size());
  if (origins != nullptr) origins->reserve(bytes.size());
  Folder folder(folded, origins);
  // ASCII decomposes into itself: no character needs decoding.
  if (allAscii(bytes)) {
    for (std::uint32_t i = 0; i < bytes.size(); ++i) folder.add(bytes[i], {i, i + 1});
    folder.finish();
    return false;
  }
  std::vector<CodePoint> codePoints;
  codePoints.reserve(bytes.size());
  bool multiByte = false;
  bool converted = false;
  if (!decodeUtf8(bytes, false, codePoints, multiByte) || !multiByte) {
    utf8 = cp437ToUtf8(bytes);
    codePoints.clear();
    decodeUtf8(utf8, true, codePoints, multiByte);
    converted = true;
  }
  for (const CodePoint& c : codePoints) folder.add(c.value, c.span);
  folder.finish();
  return converted;
}

}  // namespace

bool looksLikeUtf8(std::string_view bytes) {
  bool multiByte = false;
  const auto* data = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
  for (std::size_t pos = 0; pos < bytes.size();) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(data + pos, static_cast<utf8proc_ssize_t>(bytes.size() - pos), &c);
    if (length <= 0) return false;
    multiByte = multiByte || length > 1;
    pos += static_cast<std::size_t>(length);
  }
  return multiByte;
}

std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string utf8Text(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii || looksLikeUtf8(bytes) ? std::string(bytes) : cp437ToUtf8(bytes);
}

std::string foldCharacters(std::string_view bytes) {
  std::string folded, utf8;
  fold(bytes, folded, nullptr, utf8);
  return folded;
}

FoldedText foldWithOrigins(std::string_view bytes) {
  if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw DataError("a text of 4 GiB or more cannot be folded with its origins");
  }
  FoldedText text;
  if (!fold(bytes, text.folded, &text.origins, text.utf8)) text.utf8 = std::string(bytes);
  return text;
}

}  // namespace pelsund
