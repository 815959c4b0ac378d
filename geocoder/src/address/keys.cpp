#include "address/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <utility>

#include "address/normalise.h"

namespace pelsund {
namespace {

using Spelling = std::pair<std::string_view, std::string_view>;

// The short forms of US street types, which end a name ("Greencrest Ln").
constexpr std::array<Spelling, 14> streetTypes = {{{"ave", "avenue"},
                                                   {"av", "avenue"},
                                                   {"blvd", "boulevard"},
                                                   {"cir", "circle"},
                                                   {"ct", "court"},
                                                   {"dr", "drive"},
                                                   {"hwy", "highway"},
                                                   {"ln", "lane"},
                                                   {"pkwy", "parkway"},
                                                   {"pl", "place"},
                                                   {"rd", "road"},
                                                   {"rte", "route"},
                                                   {"st", "street"},
                                                   {"ter", "terrace"}}};

// Directions, which lead or end a name ("N Main St", "Main St NE").
constexpr std::array<Spelling, 8> directions = {{{"n", "north"},
                                                 {"s", "south"},
                                                 {"e", "east"},
                                                 {"w", "west"},
                                                 {"ne", "northeast"},
                                                 {"nw", "northwest"},
                                                 {"se", "southeast"},
                                                 {"sw", "southwest"}}};

// The prepositions that join a town's name to what tells it apart, each with its initial first
// ("Weil am Rhein", "Lohr a. Main", "Freiburg im Breisgau"), and the article that may follow
// them ("Lauf an der Pegnitz", "Lauf a.d. Pegnitz").
constexpr std::array<std::string_view, 12> qualifyingPrepositions = {
    "a", "am", "an", "i", "im", "in", "o", "ob", "b", "bei", "v", "vor"};
constexpr std::array<std::string_view, 3> qualifyingArticles = {"d", "der", "dem"};

// Only a whole word matches. A word that is already long counts as found too, so the caller learns
// that "street" is a type just as it does from "st".
template <std::size_t N>
bool spellOut(std::string& word, const std::array<Spelling, N>& spellings) {
  for (const auto& [shortForm, longForm] : spellings) {
    if (word == shortForm || word == longForm) {
      word = longForm;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string streetKey(std::string_view name) {
  std::istringstream in(normaliseAddress(name));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return streetKeyOfWords(std::move(words));
}

std::string streetKeyOfWords(std::vector<std::string> words) {
  // Short and long spellings meet in the long one, so a query in either finds a name tagged
  // in either. Only a name of several words has a type or a direction to spell out.
  if (words.size() > 1) {
    std::size_t type = words.size() - 1;
    if (spellOut(words[type], directions) && type > 1) --type;
    const bool typed = spellOut(words[type], streetTypes);
    if (type > 0) spellOut(words.front(), directions);
    // "St." anywhere but as the type is Sankt ("St. Markusgasse", "Zum St. Johanner").
    for (std::size_t i = 0; i < words.size(); ++i) {
      if ((words[i] == "st" || words[i] == "saint") && !(typed && i == type)) words[i] = "sankt";
    }
  }
  std::string key;
  for (const std::string& word : words) key += word;
  return key;
}

bool isStreetType(std::string_view word) {
  std::string spelled(word);
  return spellOut(spelled, streetTypes);
}

bool isDirection(std::string_view word) {
  std::string spelled(word);
  return spellOut(spelled, directions);
}

std::string placeKey(std::string_view name) { return placeKeyOfWords(normaliseAddress(name)); }

std::string placeKeyOfWords(std::string_view words) {
  std::vector<std::string_view> split;
  for (std::size_t start = 0; start < words.size();) {
    const std::size_t end = std::min(words.find(' ', start), words.size());
    if (end > start) split.push_back(words.substr(start, end - start));
    start = end + 1;
  }
  const auto isIn = [](const auto& forms, std::string_view word) {
    return std::find(forms.begin(), forms.end(), word) != forms.end();
  };
  std::string key;
  bool afterPreposition = false;
  for (std::size_t i = 0; i < split.size(); ++i) {
    std::string_view word = split[i];
    // Only between words: a name may begin with such a word ("Am Mellensee"), and one that
    // ends in it has nothing for it to join.
    const bool inside = i > 0 && i + 1 < split.size();
    if (i + 1 < split.size() && (word == "st" || word == "saint")) {
      word = "sankt";
      afterPreposition = false;
    } else if (inside && afterPreposition && isIn(qualifyingArticles, word)) {
      word = word.substr(0, 1);
      afterPreposition = false;
    } else if (inside && isIn(qualifyingPrepositions, word)) {
      word = word.substr(0, 1);
      afterPreposition = true;
    } else {
      afterPreposition = false;
    }
    if (!key.empty()) key += ' ';
    key += word;
  }
  return key;
}

std::vector<std::string> houseNumberKeys(std::string_view value) {
  std::vector<std::string> keys;
  houseNumberKeys(value, keys);
  return keys;
}

void houseNumberKeys(std::string_view value, std::vector<std::string>& keys) {
  keys.resize(1);
  keys.front().clear();
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ';' || c == ',') {
      if (!keys.back().empty()) keys.emplace_back();
    } else if (std::isalnum(u) || c == '-' || c == '/') {
      keys.back() += static_cast<char>(std::tolower(u));
    }
  }
  if (keys.back().empty()) keys.pop_back();
}

long houseNumberBase(std::string_view key) {
  long number = 0;
  std::size_t digits = 0;
  // Nine digits at most keep the number below 1,000,000,000, which fits a `long` of 32 bits;
  // further digits are ignored. A key without a leading digit, such as "a12", gives -1.
  for (; digits < key.size() && std::isdigit(static_cast<unsigned char>(key[digits])) && digits < 9;
       ++digits) {
    number = number * 10 + (key[digits] - '0');
  }
  return digits == 0 ? -1 : number;
}

std::string postcodeKey(std::string_view value) {
  const std::size_t dash = value.find('-');
  // A country prefix is one or two characters before the first dash, starting with a letter.
  // "D-10115" loses its "D", while "12-345" becomes "12345" and "SW1A-1AA" becomes "SW1A1AA".
  if (dash != std::string_view::npos && dash > 0 && dash <= 2 &&
      std::isalpha(static_cast<unsigned char>(value[0]))) {
    value.remove_prefix(dash + 1);
  }
  std::string key;
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) key += static_cast<char>(std::toupper(u));
  }
  return key;
}

std::size_t editsApart(std::string_view a, std::string_view b, std::size_t most) {
  const std::size_t past = most + 1;
  // An umlaut written as two letters may lose both at once: two letters count as one edit.
  // So an edit moves a path through the table at most two cells off its diagonal, and only
  // the cells within 2 * most of it can hold `most` or fewer; the others are taken as `past`.
  const std::size_t band = 2 * most;
  const std::size_t longer = std::max(a.size(), b.size()), shorter = std::min(a.size(), b.size());
  if (longer - shorter > band) return past;
  const auto umlautEndsAt = [](std::string_view s, std::size_t end) {
    return end >= 2 && s[end - 1] == 'e' &&
           (s[end - 2] == 'a' || s[end - 2] == 'o' || s[end - 2] == 'u');
  };
  // No step looks back more than two rows: three are kept, each value capped at `past`.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> rows(3 * width, past);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
    return rows[(i % 3) * width + j];
  };
  for (std::size_t j = 0; j <= std::min(b.size(), band); ++j) at(0, j) = std::min(j, past);
  bool previousRowWithin = true;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::fill_n(&at(i, 0), width, past);
    if (i <= band) at(i, 0) = std::min(i, past);
    bool rowWithin = at(i, 0) <= most;
    const std::size_t last = std::min(b.size(), i + band);
    for (std::size_t j = i > band ? i - band : 1; j <= last; ++j) {
      std::size_t best = std::min(
          {at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, at(i - 2, j - 2) + 1);
      }
      // "ü" mistyped: "ue" for one other letter, or for none.
      if (umlautEndsAt(a, i)) best = std::min({best, at(i - 2, j - 1) + 1, at(i - 2, j) + 1});
      if (umlautEndsAt(b, j)) best = std::min({best, at(i - 1, j - 2) + 1, at(i, j - 2) + 1});
      at(i, j) = std::min(best, past);
      rowWithin = rowWithin || at(i, j) <= most;
    }
    // Every later cell comes from these two rows or from each other, by steps that cost.
    if (!rowWithin && !previousRowWithin) return past;
    previousRowWithin = rowWithin;
  }
  return at(a.size(), b.size());
}

std::size_t editsTolerated(std::string_view key) {
  if (key.size() < 5) return 0;
  return key.size() < 10 ? 1 : 2;
}

}  // namespace pelsund
