#include "sources/town_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pelsund {
namespace {

// Towns that share names across and within countries, with made-up positions that tell them
// apart: the latitude is the town's number.
TownIndex sampleTowns() {
  TownData data;
  const auto town = [&](std::vector<std::string> names, const char* country, double number,
                        std::uint32_t population) {
    // Shown as the gazetteer writes it: "Vienna" for "vienna".
    std::string shown = names.front();
    shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
    data.towns.push_back(Town{shown, std::move(names), country, number, 0, population});
  };
  town({"halle"}, "BE", 1, 34479);
  town({"halle"}, "DE", 2, 21448);
  town({"halle"}, "DE", 3, 237865);
  town({"vienna", "wien"}, "AT", 4, 1691468);
  town({"vienna"}, "US", 5, 16522);
  town({"frankfurt am main", "frankfurt"}, "DE", 6, 650000);
  town({"frankfurt oder", "frankfurt"}, "DE", 7, 57015);
  town({"fribourg", "freiburg"}, "CH", 11, 32827);
  town({"freiburg im breisgau", "freiburg"}, "DE", 12, 215966);
  town({"paris"}, "FR", 8, 2138551);
  town({"luxembourg", "luxemburg"}, "LU", 9, 76684);
  town({"ob"}, "RU", 10, 29000);
  data.countries = {{"BE", {"belgium", "belgien"}},
                    {"DE", {"germany", "deutschland"}},
                    {"AT", {"austria", "oesterreich"}},
                    {"US", {"united states of america", "vereinigte staaten"}},
                    {"LU", {"luxembourg", "luxemburg"}},
                    {"FR", {"france", "frankreich"}}};
  auto db = std::make_unique<Database>(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  writeTownTables(*db, data);
  return TownIndex(std::move(db));
}

TEST(TownIndex, PicksTheTownInTheDecidedCountryThenByPostcodeThenByPopulation) {
  TownIndex towns = sampleTowns();
  const struct {
    const char* address;
    double town;  // 0: none
  } cases[] = {
      {"Marktplatz 1, 06108 Halle", 3},           // the largest of three
      {"Grote Markt 1, 1500 Halle, Belgien", 1},  // named country beats population
      {"Grote Markt 1, Halle, BELGIUM", 1},
      {"Halle, Frankreich", 0},                  // a named country decides
      {"Rue de Lausanne 1, 1700 Freiburg", 11},  // four digits: Switzerland
      {"79098 Freiburg", 12},                    // five: not Switzerland
      {"Bahnhofstr. 2, 79098 Freiburg", 12},
      {"Hauptstr. 2, 12345 Paris", 0},  // five digits and a German street
      {"Rue Royale 2, 12345 Paris", 8},
      {"CH-1700 Freiburg", 11},
      {"Rue de France 5, 1700 Freiburg", 11},  // a country in a street's name
      {"Frankfurt", 6},
      {"Stephansplatz 1, A-1010 Wien", 4},
      {"Main Street 1, Vienna, Vereinigte Staaten", 5},
      {"Karl-Marx-Str. 1, 15230 Frankfurt (Oder)", 7},
      {"Zeil 1, 60313 Frankfurt am Main", 6},
      {"Pariser Str. 3, D-06108 Halle", 3},
      {"Grote Markt 1, B-1500 Halle", 1},  // postcode prefix
      {"Paris-Platz 2, Halle", 3},         // a later part beats the street
      {"Rue de Paris 4", 8},               // a single part is searched too
      {"Hauptstr. 1 60313 Frankfurt am Main Deutschland", 6},
      {"Dorfstr. 1, 12345 Nirgendwo", 0},
      {"Marktplatz 1, 91541 Rothenburg ob der Tauber", 0},  // no town inside a town's name
      {"", 0},
  };
  for (const auto& c : cases) {
    const auto found = towns.resolve(parseAddressQuery(c.address));
    EXPECT_EQ(found ? found->latitude : 0, c.town) << c.address;
  }
  EXPECT_EQ(towns.resolve(parseAddressQuery("Stephansplatz 1, A-1010 Wien"))->shown, "Vienna");
}

}  // namespace
}  // namespace pelsund
