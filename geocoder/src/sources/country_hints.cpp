#include "sources/country_hints.h"

#include <algorithm>

namespace pelsund {

CountryHints readCountryHints(
    const AddressQuery& query,
    const std::function<std::optional<std::string>(const std::string& phrase)>& countryNamed) {
  CountryHints hints;
  hints.decided = query.countries;
  for (const std::string& phrase : query.countryPhrases) {
    if (const auto country = countryNamed(phrase)) hints.decided.push_back(*country);
  }
  hints.postcodeDigits = query.postcode.size();
  const bool germanStreet =
      std::any_of(query.tokens.begin(), query.tokens.end(), [](const QueryToken& token) {
        return token.kind == TokenKind::word && token.streetWord == StreetWordKind::german;
      });
  if (hints.decided.empty() && hints.postcodeDigits == 5 && germanStreet) {
    hints.decided.push_back("DE");
  }
  return hints;
}

}  // namespace pelsund
