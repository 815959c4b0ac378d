#include "online/address_check.h"

#include <algorithm>
#include <sstream>

#include "address/keys.h"
#include "protocol/answer.h"

namespace pelsund {
namespace {

enum class Fit { unknown, agrees, differs };

// The names a server writes in one field: "Avenue Jean de Bologne - Jean de Bolognelaan" is
// one street in two languages, "75001;75002" two postcodes.
std::vector<std::string_view> namesIn(std::string_view field) {
  std::vector<std::string_view> names;
  while (!field.empty()) {
    std::size_t end = field.find_first_of(";/");
    if (const std::size_t dash = field.find(" - "); dash < end) end = dash;
    end = std::min(end, field.size());
    if (end > 0) names.push_back(field.substr(0, end));
    field.remove_prefix(std::min(field.size(), end + (field.substr(end, 3) == " - " ? 3 : 1)));
  }
  return names;
}

bool near(const std::string& asked, const std::string& key) {
  if (asked == key) return true;
  const std::size_t most = editsTolerated(asked);
  return most > 0 && editsApart(asked, key, most) <= most;
}

// Whether one of the streets asked is the street, or one of the streets, of `field`.
bool namesStreet(const std::vector<std::string>& streets, std::string_view field) {
  for (const std::string_view name : namesIn(field)) {
    const std::string key = streetKey(name);
    if (!key.empty() && std::any_of(streets.begin(), streets.end(),
                                    [&](const std::string& s) { return near(s, key); })) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> wordsOf(const std::string& phrase) {
  std::vector<std::string> words;
  std::istringstream in(phrase);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A town phrase fits a place's name when it is the name, one of its runs of words ("london" of
// "city of london", "bruxelles" of "ville de bruxelles stad brussel"), or a typo of the name.
bool townFits(const std::string& asked, const std::string& name) {
  if (near(asked, name)) return true;
  const std::vector<std::string> words = wordsOf(asked), within = wordsOf(name);
  if (words.empty() || words.size() > within.size()) return false;
  return std::search(within.begin(), within.end(), words.begin(), words.end()) != within.end();
}

Fit townFit(const std::vector<std::string>& asked, const std::vector<std::string>& towns) {
  if (asked.empty() || towns.empty()) return Fit::unknown;
  for (const std::string& town : towns) {
    const std::string name = placeKey(town);
    if (std::any_of(asked.begin(), asked.end(),
                    [&](const std::string& a) { return townFits(a, name); })) {
      return Fit::agrees;
    }
  }
  return Fit::differs;
}

// A postcode fits when it is one of the result's, or the start of one, as the outward code
// "SW1A" of "SW1A 2AA".
Fit postcodeFit(const std::string& asked, std::string_view field) {
  const std::vector<std::string_view> codes = namesIn(field);
  if (asked.empty() || codes.empty()) return Fit::unknown;
  for (const std::string_view code : codes) {
    const std::string key = postcodeKey(code);
    if (key.empty()) continue;
    const std::size_t shorter = std::min(key.size(), asked.size());
    if (shorter >= 2 && key.compare(0, shorter, asked, 0, shorter) == 0) return Fit::agrees;
  }
  return Fit::differs;
}

// The accuracy that a house number of the result gives the asked one: all of it when it is
// the same, the interpolation's when the result's is the same number with another letter or
// a range around it ("10" of "8-10"), the street's otherwise.
int numberAccuracy(const std::string& asked, std::string_view field, int accuracy) {
  const long base = houseNumberBase(asked);
  int best = std::min(accuracy, streetAccuracy);
  // Servers write a range with an en dash as often as with a hyphen.
  std::string number(field);
  for (std::size_t dash; (dash = number.find("\xE2\x80\x93")) != std::string::npos;) {
    number.replace(dash, 3, "-");
  }
  for (const std::string& key : houseNumberKeys(number)) {
    if (key == asked) return accuracy;
    const std::size_t dash = key.find('-');
    const long low = houseNumberBase(key);
    const long high = dash == std::string::npos ? low : houseNumberBase(key.substr(dash + 1));
    if (base >= 0 && low >= 0 && base >= low && base <= std::max(low, high)) {
      best = std::min(accuracy, interpolatedAccuracy);
    }
  }
  return best;
}

}  // namespace

AskedAddress askedAddress(const AddressQuery& query) {
  AskedAddress asked;
  asked.houseNumber = query.houseNumber;
  for (const StreetReading& reading : query.readings) {
    if (std::find(asked.streets.begin(), asked.streets.end(), reading.street) ==
        asked.streets.end()) {
      asked.streets.push_back(reading.street);
    }
  }
  asked.postcode = query.postcode;
  asked.towns = query.towns;
  // Without a number the street of a reading may be a town as well ("Ottawa, Ontario"): every
  // run of words that may name one counts.
  for (const std::string& phrase : query.townPhrases) {
    if (std::find(asked.towns.begin(), asked.towns.end(), phrase) == asked.towns.end()) {
      asked.towns.push_back(phrase);
    }
  }
  asked.countries = query.countries;
  return asked;
}

namespace {

// How a result agrees with the address asked: the level it is taken at, and how many of the
// parts asked it confirms, the street (or the name) and an exact number counting twice.
struct Agreement {
  int accuracy = 0;
  int parts = 0;
};

Agreement agreementOf(const Candidate& result, const AskedAddress& asked) {
  const int accuracy = result.accuracy;
  if (accuracy < lowestAccuracy || accuracy > highestAccuracy) return {};
  // A result that names no country may lie in any.
  if (!asked.countries.empty() && std::find(asked.countries.begin(), asked.countries.end(),
                                            result.countryCode) == asked.countries.end()) {
    return {};
  }
  // A town found is the place it names; a point of interest named as the town phrase asked
  // ("Dworzec Centralny") agrees at town level.
  std::vector<std::string> towns = result.towns;
  if (!result.name.empty()) towns.push_back(result.name);
  // A postcode area found is named by its code.
  const Fit postcode = postcodeFit(
      asked.postcode,
      result.postcode.empty() && accuracy == postcodeAccuracy ? result.name : result.postcode);
  const Fit town = townFit(asked.towns, towns);
  if (postcode != Fit::agrees && town != Fit::agrees &&
      (postcode == Fit::differs || town == Fit::differs)) {
    return {};
  }
  const int placeLevel = postcode == Fit::agrees ? postcodeAccuracy
                         : town == Fit::agrees   ? townAccuracy
                                                 : 0;
  Agreement agreement;
  agreement.parts = (postcode == Fit::agrees ? 1 : 0) + (town == Fit::agrees ? 1 : 0);
  if (asked.streets.empty()) {
    if (placeLevel > 0) {
      agreement.accuracy = std::min(accuracy, placeLevel);
    } else if (asked.towns.empty() && asked.postcode.empty() && !asked.countries.empty()) {
      agreement.accuracy = countryAccuracy;
    }
    return agreement;
  }
  // A point of interest asked by its name ("Madison Square Garden, New York") is its own
  // place; a street found names itself.
  const bool named = namesStreet(asked.streets, result.name);
  if (!named && !namesStreet(asked.streets, result.street)) {
    agreement.accuracy = std::min(accuracy, placeLevel);
    return agreement;
  }
  agreement.parts += 2;
  if (asked.houseNumber.empty()) {
    agreement.accuracy = named ? accuracy : std::min(accuracy, streetAccuracy);
  } else if (result.houseNumber.empty()) {
    agreement.accuracy = std::min(accuracy, streetAccuracy);
  } else {
    agreement.accuracy = numberAccuracy(asked.houseNumber, result.houseNumber, accuracy);
    if (agreement.accuracy == accuracy) {
      agreement.parts += 2;
    } else if (agreement.accuracy == interpolatedAccuracy) {
      agreement.parts += 1;
    }
  }
  return agreement;
}

}  // namespace

int agreedAccuracy(const Candidate& result, const AskedAddress& asked) {
  return agreementOf(result, asked).accuracy;
}

Answer chooseAnswer(const std::vector<Candidate>& results, const AskedAddress& asked) {
  const Candidate* best = nullptr;
  Agreement bestAgreement;
  for (const Candidate& result : results) {
    // The server's order decides between results that confirm as many parts: a later one at
    // a finer level but no better fit ("Ottawa" the bus stop after Ottawa the city) is not
    // preferred.
    const Agreement agreement = agreementOf(result, asked);
    if (agreement.accuracy > 0 && (best == nullptr || agreement.parts > bestAgreement.parts)) {
      best = &result;
      bestAgreement = agreement;
    }
  }
  if (best == nullptr) return answerWithout(Status::unknown);
  return foundAt(best->latitude, best->longitude, bestAgreement.accuracy);
}

}  // namespace pelsund
