#include "online/address_text.h"

#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_map>

#include "address/char_folding.h"
#include "address/normalise.h"

namespace pelsund {
namespace {

using CountryNames = std::unordered_map<std::string, std::string>;

// Built on first use only, by a lookup that has a server's answer to check: the other calls
// never pay for it.
const CountryNames& countryNames() {
  static const CountryNames names = [] {
    CountryNames built;
    const icu::Locale languages[] = {icu::Locale("en"), icu::Locale("de")};
    for (const char* const* code = icu::Locale::getISOCountries(); *code != nullptr; ++code) {
      const icu::Locale country("", *code);
      for (const icu::Locale& language : languages) {
        icu::UnicodeString name;
        country.getDisplayCountry(language, name);
        std::string utf8;
        name.toUTF8String(utf8);
        built.emplace(normaliseAddress(utf8), *code);
      }
    }
    return built;
  }();
  return names;
}

}  // namespace

std::string utf8Address(std::string_view address) {
  const bool ascii = std::all_of(address.begin(), address.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || looksLikeUtf8(address)) return std::string(address);
  std::string utf8(address.size() * 3 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      ucnv_convert("UTF-8", "ibm-437", utf8.data(), static_cast<int32_t>(utf8.size()),
                   address.data(), static_cast<int32_t>(address.size()), &status);
  utf8.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return utf8;
}

std::vector<std::string> namedCountries(const AddressClues& clues) {
  std::vector<std::string> codes = clues.postcodeCountries;
  const CountryNames& names = countryNames();
  for (const std::string& phrase : clues.countryPhrases) {
    if (const auto country = names.find(phrase); country != names.end()) {
      codes.push_back(country->second);
    }
  }
  return codes;
}

}  // namespace pelsund
