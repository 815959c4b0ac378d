#include "sources/town_index.h"

#include <algorithm>
#include <tuple>

#include "address/postcode_rules.h"
#include "sources/country_hints.h"

namespace pelsund {

void writeTownTables(Database& db, const TownData& data) {
  db.execute(
      "CREATE TABLE towns(id INTEGER PRIMARY KEY, name TEXT NOT NULL, country TEXT NOT NULL,"
      " latitude REAL NOT NULL, longitude REAL NOT NULL, population INTEGER NOT NULL,"
      " shown TEXT NOT NULL);"
      "CREATE TABLE town_names(name TEXT NOT NULL, town INTEGER NOT NULL,"
      " PRIMARY KEY (name, town)) WITHOUT ROWID;"
      "CREATE TABLE country_names(name TEXT PRIMARY KEY, country TEXT NOT NULL) WITHOUT ROWID;");
  Statement town(db, "INSERT INTO towns VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement name(db, "INSERT OR IGNORE INTO town_names VALUES (?1, ?2)");
  std::int64_t id = 0;
  for (const Town& t : data.towns) {
    ++id;
    town.bind(1, id).bind(2, t.names.front()).bind(3, t.countryCode).bind(4, t.latitude);
    town.bind(5, t.longitude).bind(6, std::int64_t{t.population}).bind(7, t.shown).run();
    // A town's list may repeat a name, as when a short form equals another name; OR IGNORE drops
    // the repeat, which the primary key would otherwise reject.
    for (const std::string& n : t.names) name.bind(1, n).bind(2, id).run();
  }
  Statement country(db, "INSERT OR IGNORE INTO country_names VALUES (?1, ?2)");
  for (const Country& c : data.countries) {
    for (const std::string& n : c.names) country.bind(1, n).bind(2, c.code).run();
  }
}

// Both statements are prepared here, so the tables must already exist. `db_` is declared before
// them and therefore outlives them on destruction.
TownIndex::TownIndex(std::unique_ptr<Database> db)
    : db_(std::move(db)),
      townsNamed_(*db_,
                  "SELECT t.name, t.country, t.latitude, t.longitude, t.population, t.shown"
                  " FROM town_names n JOIN towns t ON t.id = n.town WHERE n.name = ?1"),
      countryNamed_(*db_, "SELECT country FROM country_names WHERE name = ?1") {}

std::optional<Town> TownIndex::resolve(const AddressQuery& query) {
  const CountryHints hints =
      readCountryHints(query, [this](const std::string& phrase) -> std::optional<std::string> {
        countryNamed_.bind(1, phrase);
        if (!countryNamed_.step()) return std::nullopt;
        std::string code = countryNamed_.text(0);
        countryNamed_.run();
        return code;
      });
  const auto ruledOut = [&hints](const std::string& country) {
    return !hints.decided.empty() &&
           std::find(hints.decided.begin(), hints.decided.end(), country) == hints.decided.end();
  };
  for (const std::string& phrase : query.townPhrases) {
    std::optional<Town> best;
    const auto rank = [&hints](const Town& town) {
      return std::tuple(postcodeFits(town.countryCode, hints.postcodeDigits), town.population);
    };
    townsNamed_.bind(1, phrase);
    while (townsNamed_.step()) {
      Town town{townsNamed_.text(5), {townsNamed_.text(0)},
                townsNamed_.text(1), townsNamed_.real(2),
                townsNamed_.real(3), static_cast<std::uint32_t>(townsNamed_.integer(4))};
      if (ruledOut(town.countryCode)) continue;
      if (!best || rank(town) > rank(*best)) best = std::move(town);
    }
    if (best) return best;
  }
  return std::nullopt;
}

}  // namespace pelsund
