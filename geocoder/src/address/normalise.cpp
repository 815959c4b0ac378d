#include "address/normalise.h"

#include <algorithm>

#include "address/char_folding.h"

namespace pelsund {
namespace {

constexpr std::string_view street = "strasse";
constexpr std::string_view streetAbbreviation = "str";

bool endsWith(std::string_view word, std::string_view tail) {
  return word.size() >= tail.size() && word.substr(word.size() - tail.size()) == tail;
}

std::string unifyStreet(std::string word) {
  if (endsWith(word, streetAbbreviation)) {
    word.resize(word.size() - streetAbbreviation.size());
    word += street;
  }
  return word;
}

}  // namespace

std::string normaliseAddress(std::string_view bytes) {
  const std::string folded = foldCharacters(bytes);
  std::string result;
  // The folded text holds letters, digits and blanks only.
  for (std::size_t start = 0; start < folded.size();) {
    const std::size_t end = std::min(folded.find(' ', start), folded.size());
    if (end > start) {
      if (!result.empty()) result += ' ';
      result += unifyStreet(folded.substr(start, end - start));
    }
    start = end + 1;
  }
  return result;
}

}  // namespace pelsund
