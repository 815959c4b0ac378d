#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address/address_query.h"

namespace pelsund {

/// One indexed object that may answer a query.
struct IndexCandidate {
  std::string osmType;
  std::int64_t osmId = 0;
  std::string street;
  std::string number;
  std::string postcode;
  std::string town;
  std::string townKeys;  // "|key|key|"
  std::string country;
  double lat = 0;
  double lon = 0;
  /// A street way's end nodes, where the ways of one line meet; zero for other objects.
  double startLat = 0, startLon = 0, endLat = 0, endLon = 0;
};

/// True when one of `towns` names one of `keys`; "freiburg" names "freiburg im breisgau" and
/// "schaan fl" names "schaan". Called for every row a town's search passes, so it copies nothing.
bool townMatches(std::string_view keys, const std::vector<std::string>& towns);

/// The candidates that fit the postcode and towns of the query best, those of the right
/// country only. When `towns` is not empty a candidate must lie in one of them, and those of
/// the postcode too outrank the others: a town named is never replaced by another, and people
/// get the postcode wrong more often than the town. Else, with a postcode, it must fit that.
std::vector<IndexCandidate> bestFitting(std::vector<IndexCandidate> rows, const AddressQuery& query,
                                        const std::vector<std::string>& towns);

/// True when every one of `rows` lies within `metres` of the first.
bool together(const std::vector<IndexCandidate>& rows, double metres);

/// The candidate nearest the middle of them all: a point on the street, not between streets.
const IndexCandidate& central(const std::vector<IndexCandidate>& rows);

/// Where `number`, which the street lacks, stands: between the nearest lower and higher known
/// numbers of `known` (the addresses of one street of one town), of the same parity, else of
/// any parity for a street that mixes them, placed between the two by number; only when those
/// two lie within `metres` of each other. None otherwise.
std::optional<IndexCandidate> betweenNeighbours(const std::vector<IndexCandidate>& known,
                                                long number, double metres);

/// The one of `known` whose number is nearest `number`, the lower at a tie; null when none
/// has a number.
const IndexCandidate* nearestNumber(const std::vector<IndexCandidate>& known, long number);

/// True when the street ways `ways` form one connected line, each meeting another at an end
/// node: one road, however long. False for no ways.
bool oneLine(const std::vector<IndexCandidate>& ways);

/// True when `ways` form one line (`oneLine`) and each of `houses` lies within `metres` of one
/// of the ways' ends or middles: one road with its houses, not two streets of one name.
bool oneRoad(const std::vector<IndexCandidate>& ways, const std::vector<IndexCandidate>& houses,
             double metres);

/// `way` with the end nodes that `ends` gives ("LAT LON LAT LON", as the index stores them);
/// as it was where `ends` is no such text.
void readEnds(IndexCandidate& way, std::string_view ends);

/// True when `rows` form one stretch, each within `metres` of another: one street, not two of
/// one name.
bool oneStretch(const std::vector<IndexCandidate>& rows, double metres);

}  // namespace pelsund
