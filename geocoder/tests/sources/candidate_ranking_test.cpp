#include "sources/candidate_ranking.h"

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

TEST(CandidateRanking, TheTownOutranksThePostcodeAndBothOutrankEither) {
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
      {"Städtle 36, 9491 Schaan", {2, 3}},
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

}  // namespace
}  // namespace pelsund
