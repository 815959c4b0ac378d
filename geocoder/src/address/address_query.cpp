#include "address/address_query.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "address/keys.h"
#include "address/normalise.h"

namespace pelsund {
namespace {

enum class Kind { Word, Number, Postcode };

struct Token {
  Kind kind;
  std::string text;
};

using Part = std::vector<Token>;

// The letters put before a postcode to name its country, as on letters across borders.
const std::map<std::string, std::string, std::less<>>& postcodePrefixes() {
  static const std::map<std::string, std::string, std::less<>> prefixes = {
      {"a", "AT"}, {"b", "BE"},  {"ch", "CH"}, {"cz", "CZ"}, {"d", "DE"},  {"dk", "DK"},
      {"f", "FR"}, {"fl", "LI"}, {"i", "IT"},  {"l", "LU"},  {"nl", "NL"}, {"pl", "PL"}};
  return prefixes;
}

// Country names as written in addresses, normalised.
const std::map<std::string, std::string, std::less<>>& countryNames() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"deutschland", "DE"}, {"germany", "DE"},       {"brd", "DE"},
      {"oesterreich", "AT"}, {"osterreich", "AT"},    {"austria", "AT"},
      {"schweiz", "CH"},     {"switzerland", "CH"},   {"suisse", "CH"},
      {"svizzera", "CH"},    {"liechtenstein", "LI"}, {"fuerstentum liechtenstein", "LI"},
      {"italien", "IT"},     {"italia", "IT"},        {"italy", "IT"},
      {"frankreich", "FR"},  {"france", "FR"},        {"luxemburg", "LU"},
      {"luxembourg", "LU"},  {"belgien", "BE"},       {"belgium", "BE"},
      {"niederlande", "NL"}, {"nederland", "NL"},     {"netherlands", "NL"},
      {"daenemark", "DK"},   {"danmark", "DK"},       {"denmark", "DK"},
      {"polen", "PL"},       {"polska", "PL"},        {"poland", "PL"},
      {"tschechien", "CZ"},  {"czechia", "CZ"}};
  return names;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// "12", "12a", "12-14", "12/1", "12a-12c": digits, an optional letter, an optional range.
bool isHouseNumber(std::string_view s) {
  const auto number = [&s](std::size_t& at) {
    const std::size_t start = at;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    if (at == start || at - start > 5) return false;
    if (at < s.size() && std::isalpha(static_cast<unsigned char>(s[at]))) ++at;
    return true;
  };
  std::size_t at = 0;
  if (!number(at)) return false;
  if (at == s.size()) return true;
  if (s[at] != '-' && s[at] != '/') return false;
  ++at;
  return number(at) && at == s.size();
}

// "D-79098", "FL-9490": a known prefix, a dash and four or five digits.
bool readPrefixedPostcode(std::string_view s, Token& token, std::string& country) {
  const std::size_t dash = s.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 2) return false;
  const std::string_view digits = s.substr(dash + 1);
  if (!allDigits(digits) || digits.size() < 4 || digits.size() > 5) return false;
  std::string prefix(s.substr(0, dash));
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto known = postcodePrefixes().find(prefix);
  if (known == postcodePrefixes().end()) return false;
  token = {Kind::Postcode, std::string(digits)};
  country = known->second;
  return true;
}

std::string_view trimmedPunctuation(std::string_view s) {
  constexpr std::string_view punctuation = ".:()\"'";
  while (!s.empty() && punctuation.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && punctuation.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

Part readPart(std::string_view text, std::string& country) {
  Part part;
  std::istringstream in{std::string(text)};
  for (std::string raw; in >> raw;) {
    const std::string_view trimmed = trimmedPunctuation(raw);
    Token token;
    if (readPrefixedPostcode(trimmed, token, country)) {
      part.push_back(token);
    } else if (isHouseNumber(trimmed)) {
      part.push_back({Kind::Number, houseNumberKeys(trimmed).front()});
    } else if (trimmed.size() == 1 && std::isalpha(static_cast<unsigned char>(trimmed[0])) &&
               !part.empty() && part.back().kind == Kind::Number &&
               std::isdigit(static_cast<unsigned char>(part.back().text.back()))) {
      // "12 a": the letter belongs to the number.
      part.back().text += static_cast<char>(std::tolower(static_cast<unsigned char>(trimmed[0])));
    } else {
      std::istringstream words(normaliseAddress(raw));
      for (std::string word; words >> word;) {
        if (word != "nr") part.push_back({Kind::Word, word});
      }
    }
  }
  // Four or five digits are a postcode, unless they end a part right after a word, where a
  // house number stands ("Landstrasse 1234").
  for (std::size_t i = 0; i < part.size(); ++i) {
    Token& token = part[i];
    if (token.kind != Kind::Number || !allDigits(token.text) || token.text.size() < 4) continue;
    const bool endsAfterWord = i + 1 == part.size() && i > 0 && part[i - 1].kind == Kind::Word;
    if (!endsAfterWord) token.kind = Kind::Postcode;
  }
  return part;
}

std::string wordsOf(const Part& part, std::size_t first, std::size_t end) {
  std::string phrase;
  for (std::size_t i = first; i < end; ++i) {
    if (!phrase.empty()) phrase += ' ';
    phrase += part[i].text;
  }
  return phrase;
}

bool onlyWords(const Part& part) {
  return std::all_of(part.begin(), part.end(), [](const Token& t) { return t.kind == Kind::Word; });
}

// Drops a country name that makes up a whole part, or ends the last part after other words.
void takeCountry(std::vector<Part>& parts, std::string& country) {
  const auto& names = countryNames();
  std::erase_if(parts, [&](const Part& part) {
    if (!onlyWords(part)) return false;
    const auto known = names.find(wordsOf(part, 0, part.size()));
    if (known == names.end()) return false;
    country = known->second;
    return true;
  });
  if (parts.empty()) return;
  Part& last = parts.back();
  for (std::size_t length = 2; length > 0; --length) {
    if (last.size() <= length || !onlyWords(Part(last.end() - length, last.end()))) continue;
    const auto known = names.find(wordsOf(last, last.size() - length, last.size()));
    if (known == names.end()) continue;
    country = known->second;
    last.resize(last.size() - length);
    return;
  }
}

void addTown(std::vector<std::string>& towns, const std::string& phrase) {
  if (!phrase.empty() && std::find(towns.begin(), towns.end(), phrase) == towns.end()) {
    towns.push_back(phrase);
  }
}

}  // namespace

AddressQuery parseAddressQuery(std::string_view address) {
  AddressQuery query;
  query.raw = std::string(address);
  query.normalised = normaliseAddress(address);
  query.clues = readAddressClues(address);

  std::vector<Part> parts;
  for (std::size_t start = 0; start <= address.size();) {
    const std::size_t end = std::min(address.find_first_of(",;", start), address.size());
    Part part = readPart(address.substr(start, end - start), query.countryCode);
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  takeCountry(parts, query.countryCode);

  // Town phrases in the order of their certainty: after a postcode, after the house number,
  // then parts of words only, the last first.
  std::vector<std::string> towns;
  std::string streetWords;  // the words before the house number, or of a street-only part
  std::size_t streetPart = parts.size();
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const Part& part = parts[p];
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i].kind == Kind::Postcode && query.postcode.empty()) {
        query.postcode = part[i].text;
        std::size_t end = i + 1;
        while (end < part.size() && part[end].kind == Kind::Word) ++end;
        // Words between a postcode and a house number hold the street ("9490 Vaduz Städtle 35").
        if (end == part.size()) addTown(towns, wordsOf(part, i + 1, end));
        // Words before a postcode, with words after it too, name the street ("Städtle 9490 Vaduz").
        if (i > 0 && onlyWords(Part(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(i)))) {
          if (end > i + 1 && streetPart == parts.size()) {
            streetWords = wordsOf(part, 0, i);
            streetPart = p;
          } else {
            addTown(towns, wordsOf(part, 0, i));
          }
        }
      } else if (part[i].kind == Kind::Number && query.houseNumber.empty()) {
        query.houseNumber = part[i].text;
        std::size_t first = i;
        while (first > 0 && part[first - 1].kind == Kind::Word) --first;
        streetWords = wordsOf(part, first, i);
        streetPart = p;
        std::size_t end = i + 1;
        while (end < part.size() && part[end].kind == Kind::Word) ++end;
        addTown(towns, wordsOf(part, i + 1, end));
      }
    }
  }
  std::vector<std::size_t> wordParts;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p != streetPart && onlyWords(parts[p])) wordParts.push_back(p);
  }
  // Without a house number, the first part of words is the street when something else names
  // the town ("Städtle, 9490 Vaduz"; "Städtle, Vaduz").
  if (streetPart == parts.size() && !wordParts.empty() &&
      (!towns.empty() || !query.postcode.empty() || wordParts.size() > 1)) {
    streetPart = wordParts.front();
    streetWords = wordsOf(parts[streetPart], 0, parts[streetPart].size());
    wordParts.erase(wordParts.begin());
  }
  for (auto p = wordParts.rbegin(); p != wordParts.rend(); ++p) {
    addTown(towns, wordsOf(parts[*p], 0, parts[*p].size()));
  }

  if (!streetWords.empty()) {
    query.readings.push_back({streetKey(streetWords), towns});
    // Without a town elsewhere it may lead the street words: "Vaduz Städtle 35".
    if (towns.empty()) {
      std::istringstream in(streetWords);
      std::vector<std::string> words;
      for (std::string w; in >> w;) words.push_back(w);
      for (std::size_t split = 1; split < words.size(); ++split) {
        std::string town, street;
        for (std::size_t i = 0; i < words.size(); ++i)
          (i < split ? town : street) += words[i] + ' ';
        town.pop_back();
        query.readings.push_back({streetKey(street), {town}});
      }
    }
  }
  query.towns = towns;
  for (const StreetReading& reading : query.readings) {
    for (const std::string& town : reading.towns) addTown(query.towns, town);
  }
  return query;
}

}  // namespace pelsund
