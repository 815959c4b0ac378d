// Normalising and reading arbitrary address bytes: the normalised form holds only lower-case
// ASCII letters, digits and single blanks between words, normalising it again changes nothing,
// and the address reader sees the same form; the keys it reads are of their own alphabets, and
// its tokens stand in order inside the original.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "address/address_query.h"
#include "address/normalise.h"
#include "data_error.h"
#include "protocol/request.h"

namespace {

bool isWellFormed(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool blankBetweenWords = c == ' ' && i > 0 && i + 1 < text.size() && text[i - 1] != ' ';
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || blankBetweenWords)) return false;
  }
  return true;
}

bool onlyOf(const std::string& text, bool (*allowed)(char)) {
  for (const char c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

bool streetKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool houseNumberChar(char c) { return streetKeyChar(c) || c == '-' || c == '/'; }
bool postcodeChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  const std::string normalised = pelsund::normaliseAddress(address);
  if (!isWellFormed(normalised)) std::abort();
  if (pelsund::normaliseAddress(normalised) != normalised) std::abort();
  if (address.size() > pelsund::maxAddressBytes) {
    try {
      pelsund::parseAddressQuery(address);
    } catch (const pelsund::DataError&) {
      return 0;
    }
    std::abort();
  }
  const pelsund::AddressQuery query = pelsund::parseAddressQuery(address);
  if (query.normalised != normalised) std::abort();
  for (const auto* phrases : {&query.townPhrases, &query.countryPhrases}) {
    for (const std::string& phrase : *phrases) {
      if (!isWellFormed(phrase) || phrase.empty()) std::abort();
    }
  }
  // One character may give several words ("¼" gives "1 4", a transliterated run "bei jing"),
  // so tokens may share bytes, but each begins and ends no earlier than the one before.
  std::size_t previousBegin = 0, previousEnd = 0;
  for (const pelsund::QueryToken& token : query.tokens) {
    if (token.begin < previousBegin || token.end < previousEnd || token.end <= token.begin ||
        token.end > address.size()) {
      std::abort();
    }
    previousBegin = token.begin;
    previousEnd = token.end;
    const bool key =
        token.kind == pelsund::TokenKind::houseNumber || token.kind == pelsund::TokenKind::postcode;
    if (token.text.empty() || !onlyOf(token.text, key ? houseNumberChar : streetKeyChar)) {
      std::abort();
    }
  }
  for (const pelsund::StreetReading& reading : query.readings) {
    for (const std::uint32_t token : reading.streetTokens) {
      if (token >= query.tokens.size()) std::abort();
    }
  }
  for (const pelsund::StreetReading& reading : query.readings) {
    if (reading.street.empty() || !onlyOf(reading.street, streetKeyChar)) std::abort();
    for (const std::string& town : reading.towns) {
      if (!isWellFormed(town)) std::abort();
    }
  }
  for (const std::string& town : query.towns) {
    if (!isWellFormed(town)) std::abort();
  }
  if (!onlyOf(query.houseNumber, houseNumberChar) || !onlyOf(query.postcode, postcodeChar)) {
    std::abort();
  }
  return 0;
}
