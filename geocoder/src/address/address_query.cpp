#include "address/address_query.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "address/country_names.h"
#include "address/keys.h"
#include "address/normalise.h"

namespace pelsund {
namespace {

enum class Kind { word, number, postcode };

struct Token {
  Kind kind;
  std::string text;
  bool shortened = false;  // a word written with a full stop after it ("Bahng.", "Hl.")
};

using Part = std::vector<Token>;

// Town names longer than this are not looked for in front of or behind a street.
constexpr std::size_t longestTownWords = 4;

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

bool endsWith(std::string_view word, std::string_view tail) {
  return word.size() > tail.size() && word.substr(word.size() - tail.size()) == tail;
}

// "12", "12a", "12-14", "12/1", "12a-12c": digits, an optional letter, an optional range.
bool isHouseNumber(std::string_view s) {
  const auto number = [&s](std::size_t& at) {
    const std::size_t start = at;
    while (at < s.size() && isDigit(s[at])) ++at;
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

// "D-79098", "LI-9490": a known prefix, a dash and four or five digits. "36067-1234": a US ZIP
// code with its four more digits.
bool readPostcode(std::string_view s, Token& token, std::string& country) {
  const std::size_t dash = s.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view head = s.substr(0, dash), tail = s.substr(dash + 1);
  if (head.size() == 5 && allDigits(head) && tail.size() == 4 && allDigits(tail)) {
    token = {Kind::postcode, std::string(head)};
    if (country.empty()) country = "US";
    return true;
  }
  if (head.empty() || head.size() > 2 || !allDigits(tail) || tail.size() < 4 || tail.size() > 5) {
    return false;
  }
  std::string prefix(head);
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string known = countryOfPostcodePrefix(prefix);
  if (known.empty()) return false;
  token = {Kind::postcode, std::string(tail)};
  country = known;
  return true;
}

std::string_view trimmed(std::string_view s, std::string_view punctuation) {
  while (!s.empty() && punctuation.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && punctuation.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

std::string_view trimmedPunctuation(std::string_view s) { return trimmed(s, ".:()\"'"); }

// Words and numbers written together: "Städtle36" and "Aeulestr.30" (a street and its house
// number), "9490Vaduz" (a postcode and its town).
std::vector<std::string_view> unglued(std::string_view s) {
  constexpr std::size_t shortestWord = 3;  // "A1" and "B52" are names of their own
  for (std::size_t at = shortestWord; at < s.size(); ++at) {
    if (isDigit(s[at]) && !isDigit(s[at - 1]) && s[at - 1] != '-' && s[at - 1] != '/' &&
        isHouseNumber(trimmedPunctuation(s.substr(at)))) {
      return {s.substr(0, at), s.substr(at)};
    }
  }
  std::size_t digits = 0;
  while (digits < s.size() && isDigit(s[digits])) ++digits;
  if (digits >= 4 && digits <= 5 && s.size() - digits >= shortestWord && isLetter(s[digits])) {
    return {s.substr(0, digits), s.substr(digits)};
  }
  return {s};
}

void readToken(std::string_view piece, Part& part, std::string& country) {
  const std::string_view bare = trimmedPunctuation(piece);
  Token token;
  if (readPostcode(bare, token, country)) {
    part.push_back(token);
  } else if (isHouseNumber(bare)) {
    part.push_back({Kind::number, houseNumberKeys(bare).front()});
  } else {
    const std::size_t before = part.size();
    std::istringstream words(normaliseAddress(piece));
    for (std::string word; words >> word;) {
      if (word != "nr") part.push_back({Kind::word, word});
    }
    const std::string_view quoted = trimmed(piece, "()\"'");
    if (part.size() > before && !quoted.empty() && quoted.back() == '.') {
      part.back().shortened = true;
    }
  }
}

// The country that a word before a postcode of `digits` digits gives: a US state before a ZIP
// code ("Prattville, AL 36067"), or a prefix written apart at the start of a part ("FL 9490").
// "DE" is Germany.
std::string postcodeCountry(const std::string& word, bool startsPart, std::size_t digits) {
  std::string known = startsPart ? countryOfPostcodePrefix(word) : "";
  if (known.empty() && word != "de" && digits == 5 && isUsStateCode(word)) known = "US";
  return known;
}

Part readPart(std::string_view text, std::string& country) {
  Part part;
  std::istringstream in{std::string(text)};
  for (std::string raw; in >> raw;) {
    for (const std::string_view piece : unglued(raw)) readToken(piece, part, country);
  }
  // "12 a": a letter after a number belongs to it, unless words follow ("100 N Main St").
  for (std::size_t i = 1; i < part.size(); ++i) {
    const bool followedByWord = i + 1 < part.size() && part[i + 1].kind == Kind::word;
    if (part[i].kind == Kind::word && part[i].text.size() == 1 && isLetter(part[i].text[0]) &&
        part[i - 1].kind == Kind::number && isDigit(part[i - 1].text.back()) && !followedByWord) {
      part[i - 1].text += part[i].text;
      part.erase(part.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Four or five digits are a postcode, unless they end a part right after a word, where a
  // house number stands ("Landstrasse 1234"), other than a word that names the postcode's
  // country ("AL 36067").
  for (std::size_t i = 0; i < part.size(); ++i) {
    Token& token = part[i];
    if (token.kind != Kind::number || !allDigits(token.text) || token.text.size() < 4) continue;
    const bool endsAfterWord = i + 1 == part.size() && i > 0 && part[i - 1].kind == Kind::word &&
                               postcodeCountry(part[i - 1].text, i == 1, token.text.size()).empty();
    if (!endsAfterWord) token.kind = Kind::postcode;
  }
  return part;
}

std::vector<Part> readParts(std::string_view address, std::string& country) {
  std::vector<Part> parts;
  for (std::size_t start = 0; start <= address.size();) {
    const std::size_t end = std::min(address.find_first_of(",;", start), address.size());
    Part part = readPart(address.substr(start, end - start), country);
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::string wordsOf(const Part& part, std::size_t first, std::size_t end) {
  std::string phrase;
  for (std::size_t i = first; i < end; ++i) {
    if (!phrase.empty()) phrase += ' ';
    phrase += part[i].text;
  }
  return phrase;
}

bool onlyWords(const Part& part, std::size_t first, std::size_t end) {
  return std::all_of(part.begin() + static_cast<std::ptrdiff_t>(first),
                     part.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Token& t) { return t.kind == Kind::word; });
}

bool onlyWords(const Part& part) { return onlyWords(part, 0, part.size()); }

// Drops a country name that makes up a whole part, or ends the last part after other words.
void takeCountry(std::vector<Part>& parts, std::string& country) {
  std::erase_if(parts, [&](const Part& part) {
    if (!onlyWords(part)) return false;
    const std::string known = countryOfName(wordsOf(part, 0, part.size()));
    if (known.empty()) return false;
    country = known;
    return true;
  });
  if (parts.empty()) return;
  Part& last = parts.back();
  for (std::size_t length = longestCountryName; length > 0; --length) {
    if (last.size() <= length || !onlyWords(last, last.size() - length, last.size())) continue;
    const std::string known = countryOfName(wordsOf(last, last.size() - length, last.size()));
    if (known.empty()) continue;
    country = known;
    last.resize(last.size() - length);
    return;
  }
}

// Drops the letters that say the country of the postcode after them.
void takePostcodeCountry(std::vector<Part>& parts, std::string& country) {
  for (Part& part : parts) {
    for (std::size_t i = 0; i + 1 < part.size(); ++i) {
      if (part[i].kind != Kind::word || part[i + 1].kind != Kind::postcode) continue;
      const std::string known = postcodeCountry(part[i].text, i == 0, part[i + 1].text.size());
      if (known.empty()) continue;
      if (country.empty()) country = known;
      part.erase(part.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

// A number of four or five digits that leads a part before words is a house number when a
// postcode stands elsewhere and no other number does ("1234 Main St, Prattville, AL 36067").
void readLeadingHouseNumber(std::vector<Part>& parts) {
  const auto count = [](const Part& part, Kind kind) {
    return std::count_if(part.begin(), part.end(), [&](const Token& t) { return t.kind == kind; });
  };
  std::ptrdiff_t all = 0;
  for (const Part& part : parts) {
    if (count(part, Kind::number) > 0) return;
    all += count(part, Kind::postcode);
  }
  for (Part& part : parts) {
    if (part.size() > 1 && part[0].kind == Kind::postcode && part[1].kind == Kind::word &&
        all > count(part, Kind::postcode)) {
      part[0].kind = Kind::number;
      return;
    }
  }
}

void addTown(std::vector<std::string>& towns, const std::string& phrase) {
  if (!phrase.empty() && std::find(towns.begin(), towns.end(), phrase) == towns.end()) {
    towns.push_back(phrase);
  }
}

// Which words name the street, which the town, and where the house number and postcode are.
struct Layout {
  Part street;                 // the street's words
  bool numberFirst = false;    // the house number stood before the street
  std::size_t streetPart = 0;  // the part that holds the street, or the number of parts
  std::vector<std::string> towns;
};

// Town phrases in the order of their certainty: after a postcode, after the house number,
// then parts of words only, the last first.
Layout readLayout(const std::vector<Part>& parts, AddressQuery& query) {
  Layout layout;
  layout.streetPart = parts.size();
  const auto take = [](const Part& part, std::size_t first, std::size_t end) {
    return Part(part.begin() + static_cast<std::ptrdiff_t>(first),
                part.begin() + static_cast<std::ptrdiff_t>(end));
  };
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const Part& part = parts[p];
    for (std::size_t i = 0; i < part.size(); ++i) {
      std::size_t end = i + 1;
      while (end < part.size() && part[end].kind == Kind::word) ++end;
      if (part[i].kind == Kind::postcode && query.postcode.empty()) {
        query.postcode = part[i].text;
        // Words between a postcode and a house number hold the street ("9490 Vaduz Städtle 35").
        if (end == part.size()) addTown(layout.towns, wordsOf(part, i + 1, end));
        // Words before a postcode, with words after it too, name the street ("Städtle 9490 Vaduz").
        if (i > 0 && onlyWords(part, 0, i)) {
          if (end > i + 1 && layout.streetPart == parts.size()) {
            layout.street = take(part, 0, i);
            layout.streetPart = p;
          } else {
            addTown(layout.towns, wordsOf(part, 0, i));
          }
        }
      } else if (part[i].kind == Kind::number && query.houseNumber.empty()) {
        query.houseNumber = part[i].text;
        std::size_t first = i;
        while (first > 0 && part[first - 1].kind == Kind::word) --first;
        if (first == i && end > i + 1) {
          // The number before the street: "201 Greencrest Ln", "19 Am schrägen Weg".
          layout.street = take(part, i + 1, end);
          layout.numberFirst = true;
        } else {
          layout.street = take(part, first, i);
          addTown(layout.towns, wordsOf(part, i + 1, end));
        }
        layout.streetPart = p;
      }
    }
  }
  std::vector<std::size_t> wordParts;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p != layout.streetPart && onlyWords(parts[p])) wordParts.push_back(p);
  }
  // Without a house number, the first part of words is the street when something else names
  // the town ("Städtle, 9490 Vaduz"; "Städtle, Vaduz").
  if (layout.streetPart == parts.size() && !wordParts.empty() &&
      (!layout.towns.empty() || !query.postcode.empty() || wordParts.size() > 1)) {
    layout.streetPart = wordParts.front();
    layout.street = parts[layout.streetPart];
    wordParts.erase(wordParts.begin());
  }
  for (auto p = wordParts.rbegin(); p != wordParts.rend(); ++p) {
    addTown(layout.towns, wordsOf(parts[*p], 0, parts[*p].size()));
  }
  return layout;
}

// What a word written short with a full stop may stand for, from the street words of the
// extracts: -gasse (and the local -gass), -weg, -platz, and Heilig.
std::vector<std::string> spelledOut(const std::string& word) {
  if (word == "hl") return {"heilig"};
  if (word == "pl" || endsWith(word, "pl")) return {word + "atz"};
  if (word == "g" || endsWith(word, "g")) return {word + "asse", word + "ass"};
  if (word == "w" || endsWith(word, "w")) return {word + "eg"};
  return {};
}

// The reading of `street` with `towns`, then those with a short word spelled out, which are
// tried only when the street as written is not known.
void addReadings(const Part& street, const std::vector<std::string>& towns,
                 std::vector<StreetReading>& readings) {
  readings.push_back({streetKey(wordsOf(street, 0, street.size())), towns});
  for (std::size_t i = street.size(); i-- > 0;) {
    if (!street[i].shortened) continue;
    for (const std::string& longer : spelledOut(street[i].text)) {
      Part spelled = street;
      spelled[i].text = longer;
      readings.push_back({streetKey(wordsOf(spelled, 0, spelled.size())), towns});
    }
    return;
  }
}

// Without a town elsewhere, one may stand in front of the street ("Vaduz Städtle 35") or, with
// the number first, behind it ("201 Greencrest Ln Prattville").
void addSplitReadings(const Layout& layout, std::vector<StreetReading>& readings) {
  const Part& words = layout.street;
  const std::size_t most = std::min(longestTownWords, words.size() - 1);
  for (std::size_t townWords = 1; townWords <= most; ++townWords) {
    const std::size_t split = layout.numberFirst ? words.size() - townWords : townWords;
    const Part front(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(split));
    const Part back(words.begin() + static_cast<std::ptrdiff_t>(split), words.end());
    const Part& street = layout.numberFirst ? front : back;
    const Part& town = layout.numberFirst ? back : front;
    addReadings(street, {wordsOf(town, 0, town.size())}, readings);
  }
}

}  // namespace

AddressQuery parseAddressQuery(std::string_view address) {
  AddressQuery query;
  query.raw = std::string(address);
  query.normalised = normaliseAddress(address);
  query.clues = readAddressClues(address);

  std::vector<Part> parts = readParts(address, query.countryCode);
  takeCountry(parts, query.countryCode);
  takePostcodeCountry(parts, query.countryCode);
  readLeadingHouseNumber(parts);
  const Layout layout = readLayout(parts, query);

  if (!layout.street.empty()) {
    addReadings(layout.street, layout.towns, query.readings);
    if (layout.towns.empty()) addSplitReadings(layout, query.readings);
  }
  query.towns = layout.towns;
  for (const StreetReading& reading : query.readings) {
    for (const std::string& town : reading.towns) addTown(query.towns, town);
  }
  return query;
}

}  // namespace pelsund
