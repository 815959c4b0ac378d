#include "online/country_codes.h"

#include <dlfcn.h>
#include <unicode/uloc.h>

#include <cctype>
#include <map>

#include "data_error.h"

namespace pelsund {
namespace {

// ICU's C interface by the names it gives its functions in this version ("uloc_getISO3Country_72"),
// from its library loaded at the first alpha-3 code: few answers carry only those.
#define PELSUND_NAME_TEXT(name) #name
#define PELSUND_SYMBOL(name) PELSUND_NAME_TEXT(name)

template <typename Function>
void bind(void* library, const char* symbol, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, symbol));
  if (function == nullptr) throw DataError(std::string("ICU lacks ") + symbol);
}

std::map<std::string, std::string, std::less<>> alpha3Codes() {
  // Kept open for the life of the process: ICU keeps caches in its own globals.
  void* library = dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw DataError(std::string("cannot load ICU: ") + dlerror());
  decltype(&uloc_getISOCountries) countries = nullptr;
  decltype(&uloc_getISO3Country) alpha3 = nullptr;
  bind(library, PELSUND_SYMBOL(uloc_getISOCountries), countries);
  bind(library, PELSUND_SYMBOL(uloc_getISO3Country), alpha3);
  std::map<std::string, std::string, std::less<>> codes;
  for (const char* const* code = countries(); *code != nullptr; ++code) {
    codes.emplace(alpha3((std::string("und_") + *code).c_str()), *code);
  }
  return codes;
}

}  // namespace

std::string twoLetterCountry(std::string_view code) {
  std::string upper;
  for (const char c : code) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (upper.size() == 2) return upper;
  if (upper.size() != 3) return {};
  static const auto codes = alpha3Codes();
  const auto found = codes.find(upper);
  return found != codes.end() ? found->second : std::string();
}

}  // namespace pelsund
