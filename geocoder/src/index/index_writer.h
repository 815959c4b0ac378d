#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/build_limits.h"
#include "index/nearest_street.h"
#include "index/position.h"
#include "index/text_pool.h"
#include "index/town_assignment.h"
#include "sqlite/sqlite.h"

namespace pelsund {

/// An addressed object as tagged. The texts need only last for the call that takes the row.
struct AddressRow {
  char osmType = 'n';      // 'n', 'w' or 'r'; 'a' for a row of an address register
  std::int64_t osmId = 0;  // a register row's line
  // addr:street, else the associatedStreet relation's, else addr:place; where empty, the
  // nearest street's (see `NearestStreet`)
  std::string_view street;
  std::string_view hamlet;  // addr:place
  std::string_view houseNumber;
  std::string_view postcode;
  std::string_view town;  // addr:city; given by `IndexWriter::write` where it is missing
  std::string_view country;
  Position at;
};

/// An addr:interpolation way between two numbered ends.
struct InterpolationRow {
  std::int64_t osmId = 0;
  std::string_view street;  // where empty, the nearest street's
  std::string_view postcode;
  std::string_view town;
  std::string_view country;
  long first = 0;
  long last = 0;
  long step = 1;
  std::vector<Position> line;  // from the end numbered `first` to the one numbered `last`
};

/// A place node.
struct PlaceRow {
  char osmType = 'n';
  std::int64_t osmId = 0;
  std::string_view name;
  std::string_view nameDe;
  std::string_view place;
  int rank = 0;
  std::int64_t population = 0;
  Position at;
};

/// A named object people look for by its name: an amenity, shop, office, tourism, craft,
/// healthcare or leisure object or a named building, with its address where it has one.
struct PoiRow {
  char osmType = 'n';
  std::int64_t osmId = 0;
  std::string_view name;
  std::string_view kind;   // the key that makes it one: "amenity", "shop", ...
  std::string_view value;  // its value: "pharmacy"
  std::string_view street;
  std::string_view houseNumber;
  std::string_view postcode;
  std::string_view town;
  std::string_view country;
  Position at;
};

/// A boundary: an administrative area (boundary=administrative) or a postcode area
/// (boundary=postal_code).
struct AreaRow {
  std::string_view name;
  int level = 0;                             // admin_level; 0 for a postcode area
  std::string_view country;                  // ISO3166-1, of a level 2 area
  std::string_view postcode;                 // of a postcode area
  std::vector<std::vector<Position>> rings;  // outer and inner
  Position at;                               // the centroid
};

/// How many rows of each kind one extract gave.
struct ExtractCounts {
  std::int64_t addresses = 0;
  std::int64_t interpolations = 0;
  std::int64_t streets = 0;
  std::int64_t places = 0;
  std::int64_t postcodes = 0;
  std::int64_t areas = 0;
  std::int64_t pois = 0;
  std::int64_t known = 0;  // addresses left out as the index held them already
};

/// Collects the objects of one extract in memory and writes them into an index at the end,
/// when every object can be given its town and the rows can go in sorted by street key.
class IndexWriter {
 public:
  /// Writes into `db` the rows of the extract numbered `extract`, holding its objects within
  /// `limits.objectShare()`.
  IndexWriter(Database& db, std::int64_t extract, const BuildLimits& limits);

  /// An addressed object; one entry for each house number the value lists.
  void address(const AddressRow& row);
  void interpolation(const InterpolationRow& row);
  /// That objects without a street will come: keeps the lines of the streets given after it.
  /// Without objects without a street, streets are kept by one point only.
  void expectStreetless() { streetless_ = true; }
  /// A named street way along `line`, shown at `at`, a point on it. Its line is kept where an
  /// object without a street was given or expected before.
  void street(std::int64_t osmId, std::string_view name, Position at,
              const std::vector<Position>& line);
  void place(const PlaceRow& row);
  void poi(const PoiRow& row);
  /// A boundary. Administrative areas give the objects in them their town keys and country,
  /// postcode areas their postcode; postcode areas place their postcode too.
  void area(const AreaRow& row);

  /// After all objects are in: gives every address, interpolation and street a town, town
  /// keys, country and postcode as `TownAssignment` does, writes them, adds the postcodes the
  /// addresses carry and records the street keys for near matches. Returns what the extract
  /// gave.
  ExtractCounts write();

  /// Leaves out, at `write`, each address that another extract in the index holds already:
  /// the same street, postcode and number within 50 m. A register then adds only what the
  /// OpenStreetMap data lacks.
  void leaveOutKnown() { leaveOutKnown_ = true; }

 private:
  struct Address {
    char osmType;
    std::int64_t osmId;
    std::uint32_t street, key, hamlet, houseNumber, postcode, town, country, townKeys;
    Position at;
  };
  struct Interpolation {
    std::int64_t osmId;
    std::uint32_t street, key, postcode, town, country, townKeys;
    long first, last, step;
    std::string line;
    Position start;  // the first end, which places it
  };
  struct Street {
    std::int64_t osmId;
    std::uint32_t street, key, town, townKeys, country;
    Position at;
  };
  struct Poi {
    char osmType;
    std::int64_t osmId;
    std::uint32_t name, key, kind, street, houseNumber, postcode, town, country, townKeys;
    Position at;
  };
  struct PostcodeArea {
    std::uint32_t postcode;
    Position at;
  };

  // The pool number of a key made from `text` by `makeKey`, made once for each distinct text.
  std::uint32_t keyOf(std::uint32_t text, std::vector<std::uint32_t>& keys,
                      std::string (*makeKey)(std::string_view));
  std::uint32_t keyOfStreet(std::string_view name);
  const std::vector<std::uint32_t>& numberKeys(std::uint32_t houseNumber);
  // Gives the addresses and interpolations without a street that of the nearest street, and
  // drops those that have none.
  void assignStreets();
  void assignTowns();
  std::vector<std::uint32_t> streetKeyRanks() const;
  // The postcodes of the addresses: their summed positions and how often each town is named.
  struct PostcodeSums {
    double lat = 0, lon = 0;
    std::int64_t count = 0;
    std::vector<std::pair<std::uint32_t, std::int64_t>> towns;
  };
  using Postcodes = std::unordered_map<std::uint32_t, PostcodeSums>;
  // What an address row shares: street key, street, postcode, town, town keys and country.
  using Group = std::array<std::uint32_t, 6>;
  struct Groups {
    std::vector<Group> keys;                  // by street key
    std::vector<std::size_t> starts;          // of each group's addresses, and the last's end
    std::vector<std::string> interpolations;  // each group's list
  };
  // Orders the addresses by group and the groups by street key.
  Groups sortIntoGroups(const std::vector<std::uint32_t>& ranks);
  Postcodes writeAddresses(const std::vector<std::uint32_t>& ranks);
  void writeStreets(const std::vector<std::uint32_t>& ranks);
  void writePois();
  void writePostcodes(Postcodes postcodes);
  void writeStreetKeys(const std::vector<std::uint32_t>& ranks);

  Database& db_;
  std::int64_t extract_;
  BuildLimits limits_;
  Statement insertPlace_;
  TextPool pool_;
  std::vector<std::uint32_t> streetKeys_;    // by the pool number of a street name
  std::vector<std::uint32_t> postcodeKeys_;  // by the pool number of a postcode as tagged
  // The tags of an address most often the same as those of the one before.
  TextPool::Recent recentStreet_, recentPostcode_, recentTown_, recentCountry_;
  std::vector<std::vector<std::uint32_t>> numberKeys_;  // by the pool number of a house number
  std::vector<bool> numberKeysKnown_;
  std::vector<Address> addresses_;
  std::vector<Interpolation> interpolations_;
  std::vector<Street> streets_;
  NearestStreet streetLines_;
  bool streetless_ = false;
  std::vector<TownPlace> places_;
  std::vector<Poi> pois_;
  std::vector<PostcodeArea> postcodeAreas_;
  std::vector<TownArea> areas_;
  AreaIndex areaIndex_;
  ExtractCounts counts_;
  bool leaveOutKnown_ = false;
};

}  // namespace pelsund
