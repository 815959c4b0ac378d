#include "index/index_schema.h"

#include <string>

#include "address/keys.h"
#include "data_error.h"

namespace pelsund {
namespace {

// Each call parses these declarations anew, and only the writer fills the tables, so they carry
// no NOT NULL: it cost a call 3 % of its instructions.
// Names are kept as tagged for display; the *_key columns hold them in the normaliser's form.
// A place has a row for each key it is found by: its name's and its German name's.
// town_keys lists every town an object may be found by, each between bars: "|schaan|". A
// street's `ends` are its way's end nodes, "LAT LON LAT LON" to seven decimals, so that the
// ways of one connected road meet in equal texts.
// address_towns and street_towns hold, for each town key of an address or street row, the ids
// of its town key and street key and the row's rowid, so that a lookup seeks the rows of the
// towns asked for instead of reading the street's rows in every town, and reads the street
// keys of a town for a misspelt street whatever the number of streets elsewhere; integer keys
// keep them small. town_variants holds, for each town key, the digest of every text that
// deleting up to two of its letters leaves, with the edits they count as (see
// deletion_variants.h): a town a letter or two off is found by the digests of its own, whatever
// the number of towns, and a misspelling that allows one edit skips the variants of two. An address
// row holds the objects of one street that share postcode, town and country, their house numbers
// and interpolation ways listed in `numbers` and `interpolations` (see address_numbers.h): a row
// per street of a town, not per number, keeps the index small and its build quick.
constexpr const char* schema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE extracts(id INTEGER PRIMARY KEY, name TEXT UNIQUE, indexed_at TEXT);
CREATE TABLE addresses(extract INTEGER, street TEXT, street_key TEXT, postcode TEXT, town TEXT,
  town_keys TEXT, country TEXT, numbers TEXT, interpolations TEXT);
CREATE TABLE streets(extract INTEGER, osm_id INTEGER, street TEXT, street_key TEXT, town TEXT,
  town_keys TEXT, country TEXT, lat REAL, lon REAL, ends);
CREATE TABLE street_keys(id INTEGER PRIMARY KEY, key TEXT UNIQUE);
CREATE TABLE towns(id INTEGER PRIMARY KEY, key TEXT UNIQUE);
CREATE TABLE town_variants(variant, town, edits, PRIMARY KEY(variant, town)) WITHOUT ROWID;
CREATE TABLE address_towns(street INTEGER, town INTEGER, address INTEGER,
  PRIMARY KEY(town, street, address)) WITHOUT ROWID;
CREATE TABLE street_towns(street INTEGER, town INTEGER, way INTEGER,
  PRIMARY KEY(town, street, way)) WITHOUT ROWID;
CREATE TABLE places(extract INTEGER, osm_type TEXT, osm_id INTEGER, name TEXT, name_de TEXT,
  key TEXT, place TEXT, rank INTEGER, population INTEGER, lat REAL, lon REAL);
CREATE TABLE postcodes(extract INTEGER, postcode TEXT, town TEXT, origin TEXT, lat REAL,
  lon REAL);
CREATE TABLE pois(extract INTEGER, osm_type TEXT, osm_id INTEGER, name TEXT, key TEXT,
  kind TEXT, street TEXT, housenumber TEXT, postcode TEXT, town TEXT, town_keys TEXT,
  country TEXT, lat REAL, lon REAL);
)";

// Created once the rows are in: building an index over a table is cheaper than keeping it up
// to date row by row. A street name common to many towns has a row in each: the postcode in
// the street index and the town tables above let a lookup read only the rows of the postcode
// or town it was asked for.
constexpr const char* searchIndexes = R"(
CREATE INDEX IF NOT EXISTS addresses_by_street ON addresses(street_key, postcode);
CREATE INDEX IF NOT EXISTS streets_by_street ON streets(street_key);
CREATE INDEX IF NOT EXISTS places_by_key ON places(key);
CREATE INDEX IF NOT EXISTS postcodes_by_postcode ON postcodes(postcode);
CREATE INDEX IF NOT EXISTS pois_by_key ON pois(key);
)";

}  // namespace

void createIndexSchema(Database& db) {
  db.execute(schema);
  Statement insert(db, "INSERT INTO meta(key, value) VALUES (?, ?)");
  insert.bind(1, std::string_view("schema_version"))
      .bind(2, std::string_view(std::to_string(indexSchemaVersion)))
      .run();
  insert.bind(1, std::string_view("normaliser_version"))
      .bind(2, std::string_view(std::to_string(normaliserVersion)))
      .run();
  insert.bind(1, std::string_view("attribution"))
      .bind(2, std::string_view("Data (c) OpenStreetMap contributors, ODbL 1.0. This index is a "
                                "derived database under the ODbL."))
      .run();
}

void createSearchIndexes(Database& db) { db.execute(searchIndexes); }

void checkIndexVersions(Database& db) {
  std::string schemaVersion, keysVersion;
  try {
    // Both in one statement: preparing one costs a call more than reading its rows.
    Statement& select = db.cached(
        "SELECT (SELECT value FROM meta WHERE key = 'schema_version'), "
        "(SELECT value FROM meta WHERE key = 'normaliser_version')");
    const StatementRun run(select);
    while (select.step()) {
      schemaVersion = select.text(0);
      keysVersion = select.text(1);
    }
  } catch (const DataError&) {
    throw DataError(db.path() + " is not a pelsund index; build one with \"pelsund index\"");
  }
  if (schemaVersion != std::to_string(indexSchemaVersion) ||
      keysVersion != std::to_string(normaliserVersion)) {
    throw DataError(db.path() + " was built by another version of pelsund (schema " +
                    (schemaVersion.empty() ? "?" : schemaVersion) + ", keys " +
                    (keysVersion.empty() ? "?" : keysVersion) +
                    "); rebuild it with \"pelsund index\"");
  }
}

}  // namespace pelsund
