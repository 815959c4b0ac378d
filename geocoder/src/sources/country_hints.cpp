#include "sources/country_hints.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "address/normalise.h"

namespace pelsund {
namespace {

constexpr std::array fourDigitCountries = {"AT", "BE", "BG", "CH", "DK", "HU",
                                           "LI", "LU", "NL", "NO", "SI"};
constexpr std::array fiveDigitCountries = {"DE", "EE", "ES", "FI", "FR", "HR", "IT", "MC", "US"};

// The endings of German street names, after normalisation ("str." reads "strasse").
constexpr std::array germanStreetEndings = {"strasse", "weg",   "platz",    "gasse", "allee",
                                            "damm",    "ufer",  "chaussee", "steig", "pfad",
                                            "ring",    "markt", "graben",   "wall"};

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool allDigits(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isGermanStreetWord(std::string_view word) {
  return std::any_of(germanStreetEndings.begin(), germanStreetEndings.end(),
                     [word](std::string_view ending) { return word.ends_with(ending); });
}

template <std::size_t N>
bool holds(const std::array<const char*, N>& codes, const std::string& country) {
  return std::find(codes.begin(), codes.end(), country) != codes.end();
}

// Where an address names its country: a whole part, or the last one to three words.
std::vector<std::string> countryPlaces(const AddressQuery& query) {
  std::vector<std::string> places;
  std::string_view raw = query.raw;
  for (std::size_t start = 0; start <= raw.size();) {
    const std::size_t end = std::min(raw.find_first_of(",;", start), raw.size());
    std::string part = normaliseAddress(raw.substr(start, end - start));
    if (!part.empty()) places.push_back(std::move(part));
    start = end + 1;
  }
  const auto all = words(query.normalised);
  for (std::size_t length = 1; length <= 3 && length < all.size(); ++length) {
    const char* first = all[all.size() - length].data();
    places.emplace_back(first, query.normalised.data() + query.normalised.size() - first);
  }
  return places;
}

}  // namespace

CountryHints readCountryHints(
    const AddressQuery& query,
    const std::function<std::optional<std::string>(const std::string& phrase)>& countryNamed) {
  CountryHints hints;
  hints.decided = query.clues.postcodeCountries;
  if (!query.countryCode.empty()) hints.decided.push_back(query.countryCode);
  for (const std::string& phrase : countryPlaces(query)) {
    if (const auto country = countryNamed(phrase)) hints.decided.push_back(*country);
  }
  const auto all = words(query.normalised);
  const auto postcode = std::find_if(all.begin(), all.end(), [](std::string_view word) {
    return (word.size() == 4 || word.size() == 5) && allDigits(word);
  });
  if (postcode != all.end()) hints.postcodeDigits = postcode->size();
  if (hints.decided.empty() && hints.postcodeDigits == 5 &&
      std::any_of(all.begin(), all.end(), isGermanStreetWord)) {
    hints.decided.push_back("DE");
  }
  return hints;
}

bool postcodeFits(const std::string& country, std::size_t digits) {
  return (digits == 4 && holds(fourDigitCountries, country)) ||
         (digits == 5 && holds(fiveDigitCountries, country));
}

}  // namespace pelsund
