#include "matching/certain_level.h"

#include <algorithm>
#include <utility>

#include "index/geo.h"
#include "matching/match_limits.h"
#include "protocol/answer.h"

namespace pelsund {
namespace {

std::optional<IndexMatch> atPostcode(IndexRows& rows) {
  const AddressQuery& query = rows.query();
  if (query.postcode.empty()) return std::nullopt;
  std::vector<IndexCandidate> found = rows.postcodes(query.postcode);
  // The same four digits are postcodes in several countries: a town named decides.
  std::vector<IndexCandidate> named = found;
  std::erase_if(named,
                [&](const IndexCandidate& c) { return !townMatches(c.townKeys, query.towns); });
  if (!named.empty()) found = named;
  if (found.empty() || !together(found, samePostcodeMetres)) return std::nullopt;
  return IndexMatch{found.front(), postcodeAccuracy};
}

std::optional<IndexMatch> atTown(IndexRows& rows) {
  const AddressQuery& query = rows.query();
  std::vector<std::string> phrases = query.towns;
  phrases.insert(phrases.end(), query.townPhrases.begin(), query.townPhrases.end());
  for (const std::string& phrase : phrases) {
    const std::vector<IndexPlace> places = rows.places(phrase);
    if (places.empty()) continue;
    // A second place as important as the first, elsewhere, leaves the town uncertain.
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
  return std::nullopt;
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
  if (!ways.empty() && !together(ways, sameStreetMetres)) return std::nullopt;
  std::optional<IndexCandidate> middle;
  if (!ways.empty()) middle = central(ways);
  // Ways in one stretch are one street; else its houses may link them, or tell two apart.
  if (!middle || !oneStretch(ways, stretchMetres)) {
    const std::vector<IndexCandidate> known =
        bestFitting(rows.addresses(key, "", towns), query, towns);
    if (!middle && (known.empty() || !together(known, sameStreetMetres))) return std::nullopt;
    if (!middle) middle = central(known);
    ways.insert(ways.end(), known.begin(), known.end());
    if (!oneStretch(ways, stretchMetres)) return std::nullopt;
  }
  middle->number.clear();
  return IndexMatch{*middle, streetAccuracy};
}

std::optional<IndexMatch> postcodeOrTown(IndexRows& rows) {
  if (auto found = atPostcode(rows)) return found;
  return atTown(rows);
}

}  // namespace pelsund
