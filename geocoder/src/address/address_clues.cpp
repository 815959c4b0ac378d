#include "address/address_clues.h"

#include <algorithm>
#include <sstream>

#include "address/country_names.h"
#include "address/normalise.h"

namespace pelsund {
namespace {

using Words = std::vector<std::string>;

std::vector<Words> normalisedParts(std::string_view address) {
  std::vector<Words> parts;
  std::size_t start = 0;
  while (start <= address.size()) {
    const std::size_t end = std::min(address.find_first_of(",;", start), address.size());
    std::istringstream in(normaliseAddress(address.substr(start, end - start)));
    Words words;
    for (std::string word; in >> word;) words.push_back(word);
    if (!words.empty()) parts.push_back(std::move(words));
    start = end + 1;
  }
  return parts;
}

bool hasDigit(const std::string& word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isPostcode(const std::string& word) {
  return (word.size() == 4 || word.size() == 5) &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string joined(const Words& words, std::size_t first, std::size_t count) {
  std::string phrase;
  for (std::size_t i = first; i < first + count; ++i) {
    if (!phrase.empty()) phrase += ' ';
    phrase += words[i];
  }
  return phrase;
}

// Runs of consecutive words without digits: longer before shorter, and at equal length the
// later one first, since town names tend to stand at the end of a part.
void appendRuns(const Words& words, std::vector<std::string>& out) {
  for (std::size_t length = words.size(); length > 0; --length) {
    for (std::size_t first = words.size() - length + 1; first-- > 0;) {
      const auto begin = words.begin() + static_cast<std::ptrdiff_t>(first);
      if (std::none_of(begin, begin + static_cast<std::ptrdiff_t>(length), hasDigit)) {
        out.push_back(joined(words, first, length));
      }
    }
  }
}

// The words right after a postcode name the town: "10117 Berlin Mitte" gives "berlin mitte",
// then "berlin".
void appendAfterPostcode(const Words& words, std::size_t postcode, std::vector<std::string>& out) {
  std::size_t end = postcode + 1;
  while (end < words.size() && !hasDigit(words[end])) ++end;
  for (std::size_t length = end - postcode - 1; length > 0; --length) {
    out.push_back(joined(words, postcode + 1, length));
  }
}

}  // namespace

AddressClues readAddressClues(std::string_view address) {
  const std::vector<Words> parts = normalisedParts(address);
  AddressClues clues;
  for (const Words& words : parts) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!isPostcode(words[i])) continue;
      appendAfterPostcode(words, i, clues.townPhrases);
      if (i == 1) {
        const std::string country = countryOfPostcodePrefix(words[0]);
        if (!country.empty()) clues.postcodeCountries.push_back(country);
      }
    }
  }
  // Inside a part with a postcode only the words after it can name the town: "91541
  // Rothenburg ob der Tauber" must not be read as the town "Ob".
  const auto appendTownRuns = [&clues](const Words& words) {
    if (std::none_of(words.begin(), words.end(), isPostcode)) appendRuns(words, clues.townPhrases);
  };
  for (std::size_t part = parts.size(); part-- > 1;) appendTownRuns(parts[part]);
  if (!parts.empty()) appendTownRuns(parts.front());
  return clues;
}

}  // namespace pelsund
