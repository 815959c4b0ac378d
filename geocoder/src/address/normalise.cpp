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

}  // namespace

std::string normaliseAddress(std::string_view bytes) {
  const std::string folded = foldCharacters(bytes);
  std::string result;
  for (std::size_t start = folded.find_first_not_of(' '); start != std::string::npos;) {
    const std::size_t end = std::min(folded.find(' ', start), folded.size());
    const std::string_view word = std::string_view(folded).substr(start, end - start);
    if (!result.empty()) result += ' ';
    appendNormalisedWord(result, word);
    start = folded.find_first_not_of(' ', end);
  }
  return result;
}

void appendNormalisedWord(std::string& out, std::string_view foldedWord) {
  if (endsWith(foldedWord, streetAbbreviation)) {
    out.append(foldedWord.substr(0, foldedWord.size() - streetAbbreviation.size())).append(street);
  } else {
    out.append(foldedWord);
  }
}

}  // namespace pelsund
