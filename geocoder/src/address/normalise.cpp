#include "address/normalise.h"

#include <sstream>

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
  std::istringstream words(foldCharacters(bytes));
  std::string result;
  std::string word;
  while (words >> word) {
    if (!result.empty()) result += ' ';
    result += unifyStreet(std::move(word));
  }
  return result;
}

}  // namespace pelsund
