#include "matching/candidate_ranking.h"

#include <gtest/gtest.h>

namespace pelsund {
namespace {

IndexCandidate at(std::int64_t id, const char* postcode, const char* townKeys, const char* country,
                  double lat = 47.0, double lon = 9.0) {
  IndexCandidate c;
  c.osmType = "node";
  c.osmId = id;
  c.postcode = postcode;
  c.townKeys = townKeys;
  c.country = country;
  c.lat = lat;
  c.lon = lon;
  return c;
}

TEST(CandidateRanking, ATownNamedIsNeverReplacedAndBothOutrankEither) {
  const std::vector<IndexCandidate> rows = {
      at(1, "9490", "|vaduz|", "LI"), at(2, "9491", "|ruggell|", "LI"),
      at(3, "9491", "|vaduz|", "li"), at(4, "6800", "|feldkirch|", "AT"),
      at(5, "9490", "|vaduz|", ""),
  };
  const struct {
    const char* address;
    std::vector<std::int64_t> fitting;
  } cases[] = {
      {"Städtle 36, 9490 Vaduz", {1, 5}},
      {"Städtle 36, 9491 Vaduz", {3}},
      {"Städtle 36, 9491 Vaduz Oberdorf", {3}},  // a town key named by its first words
      {"Städtle 36, 9499 Vaduz", {1, 3, 5}},
      {"Städtle 36, 9491", {2, 3}},
      {"Städtle 36, 9491 Schaan", {}},  // no row of Schaan: the postcode's towns are others
      {"Städtle 36, 9999 Schaan", {}},
      {"Städtle 36, Feldkirch, Austria", {4}},
      {"Städtle 36, 9490 Vaduz, Austria", {5}},  // only the row without a country
      {"Städtle 36, 9490 Vaduz, Liechtenstein", {1, 5}},
      {"Städtle 36", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    const AddressQuery query = parseAddressQuery(c.address);
    std::vector<std::int64_t> ids;
    for (const IndexCandidate& row : bestFitting(rows, query, query.towns))
      ids.push_back(row.osmId);
    EXPECT_EQ(ids, c.fitting) << c.address;
  }
}

TEST(CandidateRanking, TogetherAndCentral) {
  // Three points along a street, 111 m apart, and one 11 km off.
  const std::vector<IndexCandidate> street = {at(1, "", "", "", 47.000, 9.0),
                                              at(2, "", "", "", 47.001, 9.0),
                                              at(3, "", "", "", 47.002, 9.0)};
  EXPECT_TRUE(together(street, 250));
  EXPECT_FALSE(together(street, 150));
  EXPECT_EQ(central(street).osmId, 2);
  std::vector<IndexCandidate> apart = street;
  apart.push_back(at(4, "", "", "", 47.1, 9.0));
  EXPECT_FALSE(together(apart, 3000));
}

IndexCandidate numbered(const char* number, double lat) {
  IndexCandidate c = at(0, "", "", "", lat, 9.0);
  c.number = number;
  return c;
}

TEST(CandidateRanking, PlacesAMissingNumberBetweenCloseNeighbours) {
  // Odd numbers 111 m apart, an even one across the street, and 14 far off.
  const std::vector<IndexCandidate> street = {numbered("1", 47.000), numbered("5a", 47.001),
                                              numbered("4", 47.0005), numbered("14", 47.010)};
  const struct {
    long number;
    double lat;  // 0: not placed
  } cases[] = {
      {3, 47.0005},            // between 1 and 5a by number
      {2, 47.0 + 0.0005 / 3},  // no even number below: 1 and 4 of any parity
      {7, 0},                  // 5a and 14 are 1 km apart
      {0, 0},                  // nothing below
  };
  for (const auto& c : cases) {
    const std::optional<IndexCandidate> placed = betweenNeighbours(street, c.number, 200);
    EXPECT_EQ(placed.has_value(), c.lat != 0) << c.number;
    if (placed) {
      EXPECT_NEAR(placed->lat, c.lat, 1e-9) << c.number;
      EXPECT_EQ(placed->number, std::to_string(c.number));
      EXPECT_EQ(placed->osmId, 0);
    }
  }
  EXPECT_EQ(nearestNumber(street, 9)->number, "5a");  // a tie goes to the lower
  EXPECT_EQ(nearestNumber(street, 11)->number, "14");
  EXPECT_EQ(nearestNumber({}, 11), nullptr);
}

TEST(CandidateRanking, OneStretchLinksThroughItsHouses) {
  // Houses 1 km apart in a row are one stretch; a gap of 2 km splits them.
  std::vector<IndexCandidate> row = {numbered("1", 47.00), numbered("3", 47.009),
                                     numbered("5", 47.018)};
  EXPECT_TRUE(oneStretch(row, 1500));
  EXPECT_FALSE(together(row, 1500));
  row.push_back(numbered("7", 47.036));
  EXPECT_FALSE(oneStretch(row, 1500));
}

// A way from one end node to the other, shown at its middle.
IndexCandidate way(double lat1, double lat2) {
  IndexCandidate c = at(0, "", "", "", (lat1 + lat2) / 2, 9.0);
  c.startLat = lat1, c.startLon = 9.0, c.endLat = lat2, c.endLon = 9.0;
  return c;
}

TEST(CandidateRanking, WaysThatMeetAreOneRoadWithTheHousesAlongIt) {
  // Three ways of 2.2 km each, end to end: 6.7 km, farther than a stretch holds.
  const std::vector<IndexCandidate> road = {way(47.00, 47.02), way(47.04, 47.06),
                                            way(47.02, 47.04)};
  EXPECT_TRUE(oneLine(road));
  EXPECT_FALSE(oneStretch(road, 1500));
  EXPECT_FALSE(oneLine({way(47.00, 47.02), way(47.03, 47.05)}));  // a gap of 1.1 km
  EXPECT_FALSE(oneLine({}));
  EXPECT_TRUE(oneRoad(road, {at(1, "", "", "", 47.045, 9.001)}, 1500));
  EXPECT_FALSE(oneRoad(road, {at(1, "", "", "", 47.045, 9.001), at(2, "", "", "", 47.2, 9.0)},
                       1500));  // a house of the name 15 km off: another street
}

}  // namespace
}  // namespace pelsund
