#include "address/address_query.h"

#include <algorithm>
#include <array>
#include <optional>

#include "address/char_folding.h"
#include "address/country_names.h"
#include "address/keys.h"
#include "address/normalise.h"
#include "address/postcode_rules.h"
#include "data_error.h"
#include "protocol/request.h"

namespace pelsund {
namespace {

// The tokens of one comma-separated part that the reading still considers, by their index.
using Part = std::vector<std::size_t>;

// Town names longer than this are not looked for in front of or behind a street.
constexpr std::size_t longestTownWords = 4;
// No town's name has more words than this: longer runs are not offered as town phrases, which
// keeps their number linear in the length of the address.
constexpr std::size_t longestTownPhraseWords = 6;

// The endings of German street names, after normalisation ("str." reads "strasse").
constexpr std::array<std::string_view, 14> germanStreetEndings = {
    "strasse",  "weg",   "platz", "gasse", "allee", "damm",   "ufer",
    "chaussee", "steig", "pfad",  "ring",  "markt", "graben", "wall"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLetter(char c) { return isAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

bool endsWith(std::string_view word, std::string_view tail) {
  return word.size() > tail.size() && word.substr(word.size() - tail.size()) == tail;
}

StreetWordKind streetWordKind(std::string_view word) {
  if (std::any_of(germanStreetEndings.begin(), germanStreetEndings.end(),
                  [word](std::string_view ending) { return word.ends_with(ending); })) {
    return StreetWordKind::german;
  }
  if (isStreetType(word)) return StreetWordKind::streetType;
  if (isDirection(word)) return StreetWordKind::direction;
  return StreetWordKind::none;
}

// "12", "12a", "12-14", "12/1", "12a-12c", "10a-d", "10a/b": digits, an optional letter, an
// optional range or list to another such number or, after a letter, to another letter.
bool isHouseNumber(std::string_view s) {
  const auto number = [&s](std::size_t& at) {
    const std::size_t start = at;
    while (at < s.size() && isDigit(s[at])) ++at;
    if (at == start || at - start > 5) return false;
    if (at < s.size() && isAsciiLetter(s[at])) ++at;
    return true;
  };
  std::size_t at = 0;
  if (!number(at)) return false;
  if (at == s.size()) return true;
  const bool lettered = isAsciiLetter(s[at - 1]);
  if (s[at] != '-' && s[at] != '/') return false;
  ++at;
  if (lettered && at + 1 == s.size() && isAsciiLetter(s[at])) return true;
  return number(at) && at == s.size();
}

// "a-d", "a/b": the letters of several entrances, which belong to the number before them.
bool isLetterRange(std::string_view s) {
  return s.size() == 3 && isAsciiLetter(s[0]) && (s[1] == '-' || s[1] == '/') &&
         isAsciiLetter(s[2]);
}

std::string_view trimmed(std::string_view s, std::string_view punctuation) {
  while (!s.empty() && punctuation.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && punctuation.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

std::string_view trimmedPunctuation(std::string_view s) { return trimmed(s, ".:()\"'"); }

// Where words and numbers written together part: "Städtle36" and "Aeulestr.30" (a street and
// its house number), "9490Vaduz" (a postcode and its town); `s.size()` when they do not.
std::size_t unglueAt(std::string_view s) {
  constexpr std::size_t shortestWord = 3;  // "A1" and "B52" are names of their own
  for (std::size_t at = shortestWord; at < s.size(); ++at) {
    if (isDigit(s[at]) && !isDigit(s[at - 1]) && s[at - 1] != '-' && s[at - 1] != '/' &&
        isHouseNumber(trimmedPunctuation(s.substr(at)))) {
      return at;
    }
  }
  std::size_t digits = 0;
  while (digits < s.size() && isDigit(s[digits])) ++digits;
  if (mayBePostcode(digits) && s.size() - digits >= shortestWord && isLetter(s[digits])) {
    return digits;
  }
  return s.size();
}

void addPhrase(std::vector<std::string>& phrases, const std::string& phrase) {
  if (!phrase.empty() && std::find(phrases.begin(), phrases.end(), phrase) == phrases.end()) {
    phrases.push_back(phrase);
  }
}

void addCountry(AddressQuery& query, const std::string& country) {
  if (query.countryCode.empty()) query.countryCode = country;
  addPhrase(query.countries, country);
}

// Which words name the street, which the town, and where the house number and postcode are.
struct Layout {
  Part street;                 // the street's words
  bool numberFirst = false;    // the house number stood before the street
  std::size_t streetPart = 0;  // the part that holds the street, or the number of parts
  std::vector<std::string> towns;
};

// Reads an address once: its tokens from the folded text, then what each may be.
class Reader {
 public:
  Reader(std::string_view raw, AddressQuery& query) : raw_(raw), query_(query) {
    FoldedText folded = foldWithOrigins(raw);
    folded_ = std::move(folded.folded);
    origins_ = std::move(folded.origins);
    query_.utf8 = std::move(folded.utf8);
    for (std::size_t start = folded_.find_first_not_of(' '); start != std::string::npos;) {
      const std::size_t end = std::min(folded_.find(' ', start), folded_.size());
      if (!query_.normalised.empty()) query_.normalised += ' ';
      appendNormalisedWord(query_.normalised, std::string_view(folded_).substr(start, end - start));
      start = folded_.find_first_not_of(' ', end);
    }
  }

  void read() {
    readParts();
    takeCountry();
    takePostcodeCountry();
    readLeadingHouseNumber();
    const Layout layout = readLayout();
    if (!layout.street.empty()) {
      addReadings(layout.street, layout.towns, 0);
      if (layout.towns.empty()) addSplitReadings(layout);
    }
    query_.towns = layout.towns;
    for (const StreetReading& reading : query_.readings) {
      for (const std::string& town : reading.towns) addPhrase(query_.towns, town);
    }
    readTownPhrases();
    readCountryPhrases();
    keepTokens();
  }

 private:
  QueryToken& at(std::size_t i) { return tokens_[i]; }
  const QueryToken& at(std::size_t i) const { return tokens_[i]; }
  TokenKind kindAt(const Part& part, std::size_t i) const { return at(part[i]).kind; }

  std::size_t addToken(QueryToken token) {
    tokens_.push_back(std::move(token));
    absorbed_.push_back(false);
    return tokens_.size() - 1;
  }

  // The parts, each of the pieces that blanks divide it into, each piece parted where a word
  // and a number are written together.
  void readParts() {
    std::size_t folded = 0;
    for (std::size_t start = 0; start <= raw_.size();) {
      const std::size_t end = std::min(raw_.find_first_of(",;", start), raw_.size());
      Part part;
      for (std::size_t at = start; at < end;) {
        while (at < end && isSpace(raw_[at])) ++at;
        std::size_t pieceEnd = at;
        while (pieceEnd < end && !isSpace(raw_[pieceEnd])) ++pieceEnd;
        while (at < pieceEnd) {
          const std::size_t split = at + unglueAt(raw_.substr(at, pieceEnd - at));
          readPiece(at, split, folded, part);
          at = split;
        }
      }
      // The folded bytes of the separators are blanks.
      while (folded < folded_.size() && origins_[folded].begin < end) ++folded;
      readNumbersAndPostcodes(part);
      if (!part.empty()) parts_.push_back(std::move(part));
      ++partNumber_;
      start = end + 1;
    }
  }

  // One piece, `raw_` from `begin` to `end`: a postcode, a house number, the letters of a house
  // number's entrances, or words; `folded` is the first folded byte not yet read.
  void readPiece(std::size_t begin, std::size_t end, std::size_t& folded, Part& part) {
    const std::string_view piece = raw_.substr(begin, end - begin);
    const std::string_view bare = trimmedPunctuation(piece);
    QueryToken token;
    token.begin = static_cast<std::uint32_t>(begin);
    token.end = static_cast<std::uint32_t>(end);
    token.part = partNumber_;
    const std::size_t foldedEnd = foldedBefore(end, folded);
    if (const std::optional<PrefixedPostcode> postcode = readPrefixedPostcode(bare)) {
      if (postcode->byPrefix) query_.countryCode = postcode->country;
      if (!postcode->country.empty()) addCountry(query_, postcode->country);
      token.text = postcode->key;
      token.kind = TokenKind::postcode;
      part.push_back(addToken(std::move(token)));
    } else if (isHouseNumber(bare)) {
      token.text = houseNumberKeys(bare).front();
      token.kind = TokenKind::houseNumber;
      part.push_back(addToken(std::move(token)));
    } else if (isLetterRange(bare) && !part.empty() && part.back() + 1 == tokens_.size() &&
               at(part.back()).kind == TokenKind::houseNumber &&
               isDigit(at(part.back()).text.back())) {
      // The entrances of the number just before, with no filler between ("3 Nr. a-c" is not).
      QueryToken& number = at(part.back());
      number.text += houseNumberKeys(bare).front();
      number.end = token.end;
    } else {
      const std::size_t before = part.size();
      for (std::size_t f = folded; f < foldedEnd;) {
        if (folded_[f] == ' ') {
          ++f;
          continue;
        }
        std::size_t wordEnd = f;
        while (wordEnd < foldedEnd && folded_[wordEnd] != ' ') ++wordEnd;
        QueryToken word;
        appendNormalisedWord(word.text, std::string_view(folded_).substr(f, wordEnd - f));
        word.begin = origins_[f].begin;
        word.end = origins_[wordEnd - 1].end;
        word.part = partNumber_;
        if (word.text == "nr") {
          word.kind = TokenKind::filler;
          addToken(std::move(word));
        } else {
          word.streetWord = streetWordKind(word.text);
          part.push_back(addToken(std::move(word)));
        }
        f = wordEnd;
      }
      const std::string_view quoted = trimmed(piece, "()\"'");
      if (part.size() > before && !quoted.empty() && quoted.back() == '.') {
        at(part.back()).shortened = true;
      }
    }
    folded = foldedEnd;
  }

  // The first folded byte from `from` on that comes from raw bytes at or after `end`.
  std::size_t foldedBefore(std::size_t end, std::size_t from) const {
    while (from < folded_.size() && origins_[from].begin < end) ++from;
    return from;
  }

  void readNumbersAndPostcodes(Part& part) {
    // "12 a": a letter after a number belongs to it, unless words follow ("100 N Main St") or
    // a filler stands between them ("3 Nr. L"), whose bytes the number would then span.
    for (std::size_t i = 1; i < part.size(); ++i) {
      const bool followedByWord = i + 1 < part.size() && kindAt(part, i + 1) == TokenKind::word;
      const bool adjacent = part[i] == part[i - 1] + 1;
      QueryToken& letter = at(part[i]);
      QueryToken& number = at(part[i - 1]);
      if (adjacent && letter.kind == TokenKind::word && letter.text.size() == 1 &&
          isLetter(letter.text[0]) && number.kind == TokenKind::houseNumber &&
          isDigit(number.text.back()) && !followedByWord) {
        number.text += letter.text;
        number.end = letter.end;
        absorbed_[part[i]] = true;
        part.erase(part.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // Four or five digits are a postcode, unless they end a part right after a word, where a
    // house number stands ("Landstrasse 1234"), other than a word that names the postcode's
    // country ("AL 36067").
    for (std::size_t i = 0; i < part.size(); ++i) {
      QueryToken& token = at(part[i]);
      if (token.kind != TokenKind::houseNumber || !allDigits(token.text) ||
          !mayBePostcode(token.text.size())) {
        continue;
      }
      const bool endsAfterWord =
          i + 1 == part.size() && i > 0 && kindAt(part, i - 1) == TokenKind::word &&
          countryBeforePostcode(at(part[i - 1]).text, i == 1, token.text.size()).empty();
      if (!endsAfterWord) token.kind = TokenKind::postcode;
    }
  }

  std::string wordsOf(const Part& part, std::size_t first, std::size_t end) const {
    std::string phrase;
    for (std::size_t i = first; i < end; ++i) {
      if (!phrase.empty()) phrase += ' ';
      phrase += at(part[i]).text;
    }
    return phrase;
  }

  std::string townPhraseOf(const Part& part, std::size_t first, std::size_t end) const {
    return placeKeyOfWords(wordsOf(part, first, end));
  }

  bool onlyWords(const Part& part, std::size_t first, std::size_t end) const {
    return std::all_of(part.begin() + static_cast<std::ptrdiff_t>(first),
                       part.begin() + static_cast<std::ptrdiff_t>(end),
                       [this](std::size_t i) { return at(i).kind == TokenKind::word; });
  }

  bool onlyWords(const Part& part) const { return onlyWords(part, 0, part.size()); }

  void markCountry(const Part& part, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) at(part[i]).kind = TokenKind::countryName;
  }

  // Whether the last `length` words of `part` end the name of a region, with words before
  // them ("Trenton, New Jersey").
  bool endsRegionName(const Part& part, std::size_t length) const {
    for (std::size_t first = part.size() - length; first-- > 0;) {
      if (!onlyWords(part, first, part.size() - length)) return false;
      if (isRegionEndingInCountryName(wordsOf(part, first, part.size()))) return true;
    }
    return false;
  }

  // Drops a country name that makes up a whole part, or ends the last part after other words.
  void takeCountry() {
    std::erase_if(parts_, [&](const Part& part) {
      if (!onlyWords(part)) return false;
      const std::string known = countryOfName(wordsOf(part, 0, part.size()));
      if (known.empty()) return false;
      markCountry(part, 0, part.size());
      query_.countryCode = known;
      addPhrase(query_.countries, known);
      return true;
    });
    if (parts_.empty()) return;
    Part& last = parts_.back();
    for (std::size_t length = longestCountryName; length > 0; --length) {
      if (last.size() <= length || !onlyWords(last, last.size() - length, last.size())) continue;
      const std::string known = countryOfName(wordsOf(last, last.size() - length, last.size()));
      if (known.empty() || endsRegionName(last, length)) continue;
      markCountry(last, last.size() - length, last.size());
      query_.countryCode = known;
      addPhrase(query_.countries, known);
      last.resize(last.size() - length);
      return;
    }
  }

  // Drops the letters that say the country of the postcode after them.
  void takePostcodeCountry() {
    for (Part& part : parts_) {
      for (std::size_t i = 0; i + 1 < part.size(); ++i) {
        if (kindAt(part, i) != TokenKind::word || kindAt(part, i + 1) != TokenKind::postcode) {
          continue;
        }
        const std::string known =
            countryBeforePostcode(at(part[i]).text, i == 0, at(part[i + 1]).text.size());
        if (known.empty()) continue;
        addCountry(query_, known);
        at(part[i]).kind = TokenKind::postcodeCountry;
        part.erase(part.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }

  // A number of four or five digits that leads a part before words is a house number when a
  // postcode stands elsewhere and no other number does ("1234 Main St, Prattville, AL 36067").
  void readLeadingHouseNumber() {
    const auto count = [this](const Part& part, TokenKind kind) {
      return std::count_if(part.begin(), part.end(),
                           [&](std::size_t i) { return at(i).kind == kind; });
    };
    std::ptrdiff_t all = 0;
    for (const Part& part : parts_) {
      if (count(part, TokenKind::houseNumber) > 0) return;
      all += count(part, TokenKind::postcode);
    }
    for (Part& part : parts_) {
      if (part.size() > 1 && kindAt(part, 0) == TokenKind::postcode &&
          kindAt(part, 1) == TokenKind::word && all > count(part, TokenKind::postcode)) {
        at(part[0]).kind = TokenKind::houseNumber;
        return;
      }
    }
  }

  // Town phrases in the order of their certainty: after a postcode, after the house number,
  // then parts of words only, the last first.
  Layout readLayout() {
    Layout layout;
    layout.streetPart = parts_.size();
    const auto take = [](const Part& part, std::size_t first, std::size_t end) {
      return Part(part.begin() + static_cast<std::ptrdiff_t>(first),
                  part.begin() + static_cast<std::ptrdiff_t>(end));
    };
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      const Part& part = parts_[p];
      for (std::size_t i = 0; i < part.size(); ++i) {
        std::size_t end = i + 1;
        while (end < part.size() && kindAt(part, end) == TokenKind::word) ++end;
        if (kindAt(part, i) == TokenKind::postcode && query_.postcode.empty()) {
          query_.postcode = at(part[i]).text;
          // Words between a postcode and a house number hold the street ("9490 Vaduz Städtle
          // 35").
          if (end == part.size()) addPhrase(layout.towns, townPhraseOf(part, i + 1, end));
          // Words before a postcode, with words after it too, name the street ("Städtle 9490
          // Vaduz").
          if (i > 0 && onlyWords(part, 0, i)) {
            if (end > i + 1 && layout.streetPart == parts_.size()) {
              layout.street = take(part, 0, i);
              layout.streetPart = p;
            } else {
              addPhrase(layout.towns, townPhraseOf(part, 0, i));
            }
          }
        } else if (kindAt(part, i) == TokenKind::houseNumber && query_.houseNumber.empty()) {
          query_.houseNumber = at(part[i]).text;
          std::size_t first = i;
          while (first > 0 && kindAt(part, first - 1) == TokenKind::word) --first;
          if (first == i && end > i + 1) {
            // The number before the street: "201 Greencrest Ln", "19 Am schrägen Weg".
            layout.street = take(part, i + 1, end);
            layout.numberFirst = true;
          } else {
            layout.street = take(part, first, i);
            addPhrase(layout.towns, townPhraseOf(part, i + 1, end));
          }
          layout.streetPart = p;
        }
      }
    }
    std::vector<std::size_t> wordParts;
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      if (p != layout.streetPart && onlyWords(parts_[p])) wordParts.push_back(p);
    }
    // Without a house number, the first part of words is the street when something else names
    // the town ("Städtle, 9490 Vaduz"; "Städtle, Vaduz").
    if (layout.streetPart == parts_.size() && !wordParts.empty() &&
        (!layout.towns.empty() || !query_.postcode.empty() || wordParts.size() > 1)) {
      layout.streetPart = wordParts.front();
      layout.street = parts_[layout.streetPart];
      wordParts.erase(wordParts.begin());
    }
    for (auto p = wordParts.rbegin(); p != wordParts.rend(); ++p) {
      addPhrase(layout.towns, townPhraseOf(parts_[*p], 0, parts_[*p].size()));
    }
    return layout;
  }

  // What a word written short with a full stop may stand for, from the street words of the
  // extracts: -gasse (and the local -gass), -weg, -platz, and Heilig.
  static std::vector<std::string> spelledOut(const std::string& word) {
    if (word == "hl") return {"heilig"};
    if (word == "pl" || endsWith(word, "pl")) return {word + "atz"};
    if (word == "g" || endsWith(word, "g")) return {word + "asse", word + "ass"};
    if (word == "w" || endsWith(word, "w")) return {word + "eg"};
    return {};
  }

  StreetReading readingOf(const Part& street, std::vector<std::string> words,
                          const std::vector<std::string>& towns, int penalty) const {
    StreetReading reading{streetKeyOfWords(std::move(words)), towns, {}, penalty};
    for (const std::size_t i : street)
      reading.streetTokens.push_back(static_cast<std::uint32_t>(i));
    return reading;
  }

  // The reading of `street` with `towns`, then those with a short word spelled out, which are
  // tried only when the street as written is not known.
  void addReadings(const Part& street, const std::vector<std::string>& towns, int penalty) {
    std::vector<std::string> words;
    for (const std::size_t i : street) words.push_back(at(i).text);
    query_.readings.push_back(readingOf(street, words, towns, penalty));
    for (std::size_t i = street.size(); i-- > 0;) {
      if (!at(street[i]).shortened) continue;
      for (const std::string& longer : spelledOut(words[i])) {
        std::vector<std::string> spelled = words;
        spelled[i] = longer;
        query_.readings.push_back(readingOf(street, std::move(spelled), towns, penalty + 1));
      }
      return;
    }
  }

  // Without a town elsewhere, one may stand in front of the street ("Vaduz Städtle 35") or, with
  // the number first, behind it ("201 Greencrest Ln Prattville").
  void addSplitReadings(const Layout& layout) {
    const Part& words = layout.street;
    const std::size_t most = std::min(longestTownWords, words.size() - 1);
    for (std::size_t townWords = 1; townWords <= most; ++townWords) {
      const std::size_t split = layout.numberFirst ? words.size() - townWords : townWords;
      const Part front(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(split));
      const Part back(words.begin() + static_cast<std::ptrdiff_t>(split), words.end());
      const Part& street = layout.numberFirst ? front : back;
      const Part& town = layout.numberFirst ? back : front;
      addReadings(street, {townPhraseOf(town, 0, town.size())}, 2 * static_cast<int>(townWords));
    }
  }

  // Runs of consecutive words: longer before shorter, and at equal length the later one
  // first, since town names tend to stand at the end of a part.
  void appendRuns(const Part& part, std::size_t first, std::size_t end) {
    const std::size_t words = end - first;
    for (std::size_t length = std::min(words, longestTownPhraseWords); length > 0; --length) {
      for (std::size_t start = end - length + 1; start-- > first;) {
        addPhrase(query_.townPhrases, townPhraseOf(part, start, start + length));
      }
    }
  }

  // Each run of words of `part` between its numbers and postcodes, and, when `street` is
  // given, between the words it holds.
  void appendWordRuns(const Part& part, const std::vector<std::uint32_t>* street) {
    const auto inRun = [&](std::size_t i) {
      return kindAt(part, i) == TokenKind::word &&
             (street == nullptr ||
              std::find(street->begin(), street->end(), part[i]) == street->end());
    };
    for (std::size_t first = 0; first < part.size();) {
      std::size_t end = first;
      while (end < part.size() && inRun(end)) ++end;
      appendRuns(part, first, end);
      first = end + 1;
    }
  }

  void readTownPhrases() {
    // Words that a house number shows to be the street's name no town when the address names
    // one elsewhere: "Heinersgrund 12, 77203 Salbeiingen" does not ask for the hamlet
    // Heinersgrund.
    if (!query_.houseNumber.empty() && !query_.readings.empty()) {
      readTownPhrases(&query_.readings.front().streetTokens);
      if (!query_.townPhrases.empty()) return;
    }
    readTownPhrases(nullptr);
  }

  void readTownPhrases(const std::vector<std::uint32_t>* street) {
    const auto hasPostcode = [this](const Part& part) {
      return std::any_of(part.begin(), part.end(),
                         [this](std::size_t i) { return at(i).kind == TokenKind::postcode; });
    };
    // The words right after a postcode name the town: "10117 Berlin Mitte" gives "berlin
    // mitte", then "berlin".
    for (const Part& part : parts_) {
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (kindAt(part, i) != TokenKind::postcode) continue;
        std::size_t end = i + 1;
        while (end < part.size() && kindAt(part, end) == TokenKind::word) ++end;
        for (std::size_t length = std::min(end - i - 1, longestTownPhraseWords); length > 0;
             --length) {
          addPhrase(query_.townPhrases, townPhraseOf(part, i + 1, i + 1 + length));
        }
      }
    }
    // Inside a part with a postcode only the words after it can name the town: "91541
    // Rothenburg ob der Tauber" must not be read as the town "Ob".
    for (std::size_t p = parts_.size(); p-- > 1;) {
      if (!hasPostcode(parts_[p])) appendWordRuns(parts_[p], street);
    }
    if (!parts_.empty() && !hasPostcode(parts_.front())) appendWordRuns(parts_.front(), street);
  }

  // Each part of words only, whole, then the last one to three words of the address.
  void readCountryPhrases() {
    const auto named = [](const QueryToken& t) {
      return t.kind == TokenKind::word || t.kind == TokenKind::countryName;
    };
    std::string phrase;
    bool wordsOnly = true;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (absorbed_[i] || tokens_[i].kind == TokenKind::filler) continue;
      wordsOnly = wordsOnly && named(tokens_[i]);
      if (!phrase.empty()) phrase += ' ';
      phrase += tokens_[i].text;
      const bool partEnds = i + 1 == tokens_.size() || tokens_[i + 1].part != tokens_[i].part;
      if (!partEnds) continue;
      if (wordsOnly) addPhrase(query_.countryPhrases, phrase);
      phrase.clear();
      wordsOnly = true;
    }
    std::string tail;
    std::size_t words = 0;
    for (std::size_t i = tokens_.size(); i-- > 0 && words < 3;) {
      if (absorbed_[i] || tokens_[i].kind == TokenKind::filler) continue;
      if (!named(tokens_[i])) break;
      tail = tail.empty() ? tokens_[i].text : tokens_[i].text + ' ' + tail;
      addPhrase(query_.countryPhrases, tail);
      ++words;
    }
  }

  // The tokens into the query, without those absorbed into a house number, and the readings'
  // indices with them.
  void keepTokens() {
    std::vector<std::uint32_t> index(tokens_.size());
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      index[i] = static_cast<std::uint32_t>(query_.tokens.size());
      if (absorbed_[i]) continue;
      query_.tokens.push_back(std::move(tokens_[i]));
    }
    for (StreetReading& reading : query_.readings) {
      for (std::uint32_t& i : reading.streetTokens) i = index[i];
    }
  }

  std::string_view raw_;
  AddressQuery& query_;
  std::string folded_;
  std::vector<SourceSpan> origins_;
  std::vector<QueryToken> tokens_;
  std::vector<bool> absorbed_;
  std::vector<Part> parts_;
  std::uint32_t partNumber_ = 0;
};

}  // namespace

AddressQuery parseAddressQuery(std::string_view address) {
  if (address.size() > maxAddressBytes) {
    throw DataError("an address of " + std::to_string(address.size()) +
                    " bytes is longer than the " + std::to_string(maxAddressBytes) +
                    " that are read");
  }
  AddressQuery query;
  query.raw = std::string(address);
  Reader(query.raw, query).read();
  return query;
}

}  // namespace pelsund
