#include "address/address_query.h"

#include <gtest/gtest.h>

#include "address/keys.h"

namespace pelsund {
namespace {

TEST(AddressQuery, ReadsTheFormsOfAnAddressBook) {
  const struct {
    const char* address;
    const char* street;  // of the first reading
    const char* number;
    const char* postcode;
    const char* town;  // the likeliest
    const char* country;
  } cases[] = {
      {"Städtle 43, 9490 Vaduz", "staedtle", "43", "9490", "vaduz", ""},
      {"Staedtle 43 9490 Vaduz", "staedtle", "43", "9490", "vaduz", ""},
      {"9490 Vaduz, Städtle 43", "staedtle", "43", "9490", "vaduz", ""},
      {"Vaduz, Städtle 43", "staedtle", "43", "", "vaduz", ""},
      {"FL-9490 Vaduz, Städtle 43", "staedtle", "43", "9490", "vaduz", "LI"},
      {"Hauptstr. 12 a, D-79098 Freiburg, Deutschland", "hauptstrasse", "12a", "79098", "freiburg",
       "DE"},
      {"Feldkircher Straße 12-14, Schaan Liechtenstein", "feldkircherstrasse", "12-14", "",
       "schaan", "LI"},
      {"Ringstrasse 12/1, 1010 Wien, Österreich", "ringstrasse", "12/1", "1010", "wien", "AT"},
      {"Landstrasse 1234", "landstrasse", "1234", "", "", ""},
      {"Landstrasse, 9494 Schaan", "landstrasse", "", "9494", "schaan", ""},
      {"9494 Schaan", "", "", "9494", "schaan", ""},
      {"Schaan", "", "", "", "schaan", ""},
  };
  for (const auto& c : cases) {
    const AddressQuery query = parseAddressQuery(c.address);
    EXPECT_EQ(query.readings.empty() ? "" : query.readings.front().street, c.street) << c.address;
    EXPECT_EQ(query.houseNumber, c.number) << c.address;
    EXPECT_EQ(query.postcode, c.postcode) << c.address;
    EXPECT_EQ(query.towns.empty() ? "" : query.towns.front(), c.town) << c.address;
    EXPECT_EQ(query.countryCode, c.country) << c.address;
  }
}

TEST(AddressQuery, OffersTheTownInFrontOfTheStreetWhenNothingElseNamesIt) {
  const AddressQuery query = parseAddressQuery("Vaduz Städtle 43");
  ASSERT_EQ(query.readings.size(), 2u);
  EXPECT_EQ(query.readings[0].street, "vaduzstaedtle");
  EXPECT_EQ(query.readings[1].street, "staedtle");
  EXPECT_EQ(query.readings[1].towns, std::vector<std::string>{"vaduz"});
}

TEST(Keys, OneLetterApartCountsOneEdit) {
  const struct {
    const char* a;
    const char* b;
    bool apart;
  } cases[] = {
      {"hauptstrasse", "haupstrasse", true},
      {"hauptstrasse", "hauptstrasze", true},
      {"hauptstrasse", "huaptstrasse", true},
      {"hauptstrasse", "hauptstrassee", true},
      {"hauptstrasse", "hauptstrasse", false},
      {"hauptstrasse", "hapstrasse", false},
      {"bachweg", "dachweg", true},
      {"bachweg", "dachwerg", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oneLetterApart(c.a, c.b), c.apart) << c.a << " " << c.b;
    EXPECT_EQ(oneLetterApart(c.b, c.a), c.apart) << c.b << " " << c.a;
  }
  EXPECT_EQ(houseNumberKeys("12 A;14"), (std::vector<std::string>{"12a", "14"}));
  EXPECT_EQ(postcodeKey("LI-9496"), "9496");
}

}  // namespace
}  // namespace pelsund
