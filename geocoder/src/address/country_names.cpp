#include "address/country_names.h"

#include <algorithm>
#include <array>
#include <map>

namespace pelsund {
namespace {

std::string lookUp(const std::map<std::string, std::string, std::less<>>& table,
                   std::string_view key) {
  const auto known = table.find(key);
  return known == table.end() ? "" : known->second;
}

}  // namespace

std::string countryOfPostcodePrefix(std::string_view prefix) {
  // The old letters of the international vehicle codes and the ISO codes now used beside them.
  static const std::map<std::string, std::string, std::less<>> prefixes = {
      {"a", "AT"},  {"at", "AT"}, {"b", "BE"},  {"be", "BE"}, {"ch", "CH"},
      {"cz", "CZ"}, {"d", "DE"},  {"de", "DE"}, {"dk", "DK"}, {"f", "FR"},
      {"fr", "FR"}, {"fl", "LI"}, {"li", "LI"}, {"i", "IT"},  {"it", "IT"},
      {"l", "LU"},  {"lu", "LU"}, {"nl", "NL"}, {"pl", "PL"}};
  return lookUp(prefixes, prefix);
}

std::string countryOfName(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"deutschland", "DE"},
      {"germany", "DE"},
      {"brd", "DE"},
      {"allemagne", "DE"},
      {"germania", "DE"},
      {"oesterreich", "AT"},
      {"osterreich", "AT"},
      {"austria", "AT"},
      {"autriche", "AT"},
      {"schweiz", "CH"},
      {"switzerland", "CH"},
      {"suisse", "CH"},
      {"svizzera", "CH"},
      {"liechtenstein", "LI"},
      {"fuerstentum liechtenstein", "LI"},
      {"principality of liechtenstein", "LI"},
      {"principaute de liechtenstein", "LI"},
      {"principaute du liechtenstein", "LI"},
      {"principato del liechtenstein", "LI"},
      {"principato di liechtenstein", "LI"},
      {"italien", "IT"},
      {"italia", "IT"},
      {"italy", "IT"},
      {"italie", "IT"},
      {"frankreich", "FR"},
      {"france", "FR"},
      {"francia", "FR"},
      {"luxemburg", "LU"},
      {"luxembourg", "LU"},
      {"belgien", "BE"},
      {"belgium", "BE"},
      {"belgique", "BE"},
      {"niederlande", "NL"},
      {"nederland", "NL"},
      {"netherlands", "NL"},
      {"daenemark", "DK"},
      {"danmark", "DK"},
      {"denmark", "DK"},
      {"polen", "PL"},
      {"polska", "PL"},
      {"poland", "PL"},
      {"tschechien", "CZ"},
      {"czechia", "CZ"},
      {"us", "US"},
      {"usa", "US"},
      {"united states", "US"},
      {"united states of america", "US"},
      {"etats unis", "US"},
      {"stati uniti", "US"},
      {"vereinigte staaten", "US"}};
  return lookUp(names, name);
}

bool isUsStateCode(std::string_view word) {
  static constexpr std::array<std::string_view, 51> codes = {
      "ak", "al", "ar", "az", "ca", "co", "ct", "dc", "de", "fl", "ga", "hi", "ia",
      "id", "il", "in", "ks", "ky", "la", "ma", "md", "me", "mi", "mn", "mo", "ms",
      "mt", "nc", "nd", "ne", "nh", "nj", "nm", "nv", "ny", "oh", "ok", "or", "pa",
      "ri", "sc", "sd", "tn", "tx", "ut", "va", "vt", "wa", "wi", "wv", "wy"};
  return std::binary_search(codes.begin(), codes.end(), word);
}

}  // namespace pelsund
