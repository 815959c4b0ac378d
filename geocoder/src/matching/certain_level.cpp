#include "matching/certain_level.h"

#include <algorithm>
#include <utility>

#include "index/geo.h"
#include "matching/match_limits.h"
#include "matching/town_narrowing.h"
#include "protocol/answer.h"

namespace pelsund {
namespace {

// The postcode the query names, where its positions lie together; those of a town named
// decide between postcodes of several countries. With `inTownNamed`, only the postcode of a
// town named: one recorded for it, or one its houses carry where the postcode is recorded
// under another writing of the town ("Lauf a.d.Pegnitz").
std::optional<IndexMatch> atPostcode(IndexRows& rows, bool inTownNamed) {
  const AddressQuery& query = rows.query();
  if (query.postcode.empty()) return std::nullopt;
  std::vector<IndexCandidate> found = rows.postcodes(query.postcode);
  std::vector<IndexCandidate> named = found;
  std::erase_if(named,
                [&](const IndexCandidate& c) { return !townMatches(c.townKeys, query.towns); });
  if (!named.empty() ||
      (inTownNamed && !rows.townRows().housesCarry(query.towns, query.postcode))) {
    found = named;
  }
  if (found.empty() || !together(found, samePostcodeMetres)) return std::nullopt;
  return IndexMatch{found.front(), postcodeAccuracy};
}

// The first of `places` (of one name), unless a second as important stands elsewhere.
std::optional<IndexMatch> atPlace(const std::vector<IndexPlace>& places) {
  for (std::size_t i = 1; i < places.size(); ++i) {
    const bool asImportant =
        places[i].rank == places[0].rank && places[i].population == places[0].population;
    if (asImportant &&
        distanceMetres(places[0].candidate.lat, places[0].candidate.lon, places[i].candidate.lat,
                       places[i].candidate.lon) > samePlaceMetres) {
      return std::nullopt;
    }
  }
  return IndexMatch{places.front().candidate, townAccuracy};
}

// `place` at street level, without its number.
std::optional<IndexMatch> streetAt(IndexCandidate place) {
  place.number.clear();
  return IndexMatch{std::move(place), streetAccuracy};
}

// True when the phrase's words, written together, begin or end the street key `street`, or
// are all of it: the street's own name, or a part of it ("Upper Kingston" of "Upper Kingston
// Road").
bool ofTheStreet(const std::string& phrase, const std::string& street) {
  std::string joined = phrase;
  std::erase(joined, ' ');
  return !joined.empty() && joined.size() <= street.size() &&
         (street.starts_with(joined) || street.ends_with(joined));
}

}  // namespace

std::optional<IndexMatch> certainAddress(const std::vector<IndexCandidate>& found,
                                         const AddressQuery& query,
                                         const std::vector<std::string>& towns, int accuracy) {
  const std::vector<IndexCandidate> fitting = bestFitting(found, query, towns);
  if (fitting.empty() || !together(fitting, sameAddressMetres)) return std::nullopt;
  const auto order = [](const IndexCandidate& c) {
    return std::make_pair(c.osmType == "node" ? 0 : c.osmType == "way" ? 1 : 2, c.osmId);
  };
  return IndexMatch{*std::min_element(fitting.begin(), fitting.end(),
                                      [&](const IndexCandidate& a, const IndexCandidate& b) {
                                        return order(a) < order(b);
                                      }),
                    accuracy};
}

std::optional<IndexMatch> streetLevel(IndexRows& rows, const std::string& key,
                                      const std::vector<std::string>& towns) {
  const AddressQuery& query = rows.query();
  std::vector<IndexCandidate> ways = bestFitting(rows.streets(key, towns), query, towns);
  // Ways of one connected line are one road, however long.
  const bool line = oneLine(ways);
  if (!ways.empty() && !line && !together(ways, sameStreetMetres)) return std::nullopt;
  std::optional<IndexCandidate> middle;
  if (!ways.empty()) middle = central(ways);
  // Ways in one stretch are one street; else its houses may link them, or tell two apart.
  if (!middle || !oneStretch(ways, stretchMetres)) {
    const std::vector<IndexCandidate> known =
        bestFitting(rows.addresses(key, "", towns), query, towns);
    if (!middle && (known.empty() || !together(known, sameStreetMetres))) return std::nullopt;
    if (!middle) middle = central(known);
    // A long road: its houses along it. Else ways and houses in one stretch.
    if (line) return oneRoad(ways, known, stretchMetres) ? streetAt(*middle) : std::nullopt;
    ways.insert(ways.end(), known.begin(), known.end());
    if (!oneStretch(ways, stretchMetres)) return std::nullopt;
  }
  return streetAt(*middle);
}

std::optional<IndexMatch> postcodeOrTown(IndexRows& rows) {
  const AddressQuery& query = rows.query();
  std::vector<std::string> phrases = query.towns;
  // The query names a town when its words stand apart from the street's; then no part of the
  // street's name is taken for the town.
  const bool townNamed =
      query.readings.empty() ? !query.towns.empty() : !query.readings.front().towns.empty();
  for (const std::string& phrase : query.townPhrases) {
    if (townNamed &&
        ofTheStreet(phrase, query.readings.empty() ? "" : query.readings.front().street)) {
      continue;
    }
    if (std::find(phrases.begin(), phrases.end(), phrase) == phrases.end()) {
      phrases.push_back(phrase);
    }
  }
  for (const std::string& phrase : phrases) {
    const std::vector<IndexPlace> places = rows.places(phrase);
    if (places.empty()) continue;
    if (auto found = atPostcode(rows, townNamed)) return found;
    return atPlace(places);
  }
  // A town named that the index does not know is replaced by no other: the postcode, if it
  // exists, is all that is certain.
  if (!townNamed || !knownTown(rows, query.towns)) return atPostcode(rows, false);
  return atPostcode(rows, true);
}

}  // namespace pelsund
