#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builder/build_limits.h"
#include "builder/nearest_street.h"
#include "builder/position.h"
#include "builder/record_spill.h"
#include "builder/record_text.h"
#include "builder/text_pool.h"
#include "builder/text_spill.h"
#include "builder/town_assignment.h"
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

/// Collects the objects of one extract and writes them into an index at the end, when every
/// object can be given its town and the rows can go in sorted by street key. What it collects
/// stays within the memory given; beyond that it spills to scratch files in sorted runs, and
/// the rows written are the same either way.
class IndexWriter {
 public:
  /// Writes into `db` the rows of the extract numbered `extract`, holding its objects within
  /// `limits.objectShare()` and spilling the rest to files named after `limits.spillPrefix`.
  /// Taking an object and `write` throw `DataError` where a spill file fails.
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
  // The objects collected are records of a fixed size, so that they can spill to a file; each
  // carries its place in the order read (`seq`), which the rows keep where keys are equal.
  // Their texts are numbers in the pool, but for the house numbers and the names of points of
  // interest, which the record carries: an extract or a register may hold millions of distinct
  // ones, and a pool entry each would grow outside the budget.
  struct Address {
    std::int64_t osmId;
    Position at;
    std::uint32_t seq;
    std::uint32_t street, key, hamlet, postcode, town, country, townKeys;
    RecordText houseNumber;
    char osmType;
  };
  struct Interpolation {
    std::int64_t osmId;
    Position start;  // the first end, which places it
    long first, last, step;
    TextSpill::Place line;  // in `lines_`
    std::uint32_t seq;
    std::uint32_t street, key, postcode, town, country, townKeys;
  };
  struct Street {
    std::int64_t osmId;
    Position at;
    Position start, end;  // the way's end nodes, where ways of one line meet
    std::uint32_t seq;
    std::uint32_t street, key, town, townKeys, country;
  };
  struct Poi {
    std::int64_t osmId;
    Position at;
    std::uint32_t seq;
    std::uint32_t key, kind, street, postcode, town, country, townKeys;
    std::uint32_t streetKey;  // of `street`, by which it is given its town
    RecordText name, houseNumber;
    char osmType;
  };
  struct PostcodeArea {
    std::uint32_t postcode;
    Position at;
  };

  // The street keys in the order of their texts, as ranks, made again when a new key is asked.
  class KeyRanks {
   public:
    explicit KeyRanks(const IndexWriter& writer) : writer_(writer) {}
    std::uint32_t operator()(std::uint32_t key) const {
      if (key >= ranks_.size() || ranks_[key] == unranked) rank();
      return ranks_[key];
    }

   private:
    static constexpr std::uint32_t unranked = ~std::uint32_t{0};
    void rank() const;
    const IndexWriter& writer_;
    mutable std::vector<std::uint32_t> ranks_;  // by pool number
  };
  // By street key, then as read.
  struct ByStreetKey {
    const KeyRanks* ranks;
    template <typename Row>
    bool operator()(const Row& a, const Row& b) const {
      if (a.key == b.key) return a.seq < b.seq;
      return (*ranks)(a.key) < (*ranks)(b.key);
    }
  };
  struct BySeq {
    bool operator()(const Address& a, const Address& b) const { return a.seq < b.seq; }
  };
  struct PoiByStreetKey {
    const KeyRanks* ranks;
    bool operator()(const Poi& a, const Poi& b) const {
      if (a.streetKey == b.streetKey) return a.seq < b.seq;
      return (*ranks)(a.streetKey) < (*ranks)(b.streetKey);
    }
  };
  // By the key of the name, so that the rows of one name lie together.
  struct PoiByName {
    const TextPool* pool;
    bool operator()(const Poi& a, const Poi& b) const {
      if (a.key == b.key) return a.seq < b.seq;
      return pool->text(a.key) < pool->text(b.key);
    }
  };

  // The pool number of a key made from `text` by `makeKey`, made once for each distinct text.
  std::uint32_t keyOf(std::uint32_t text, std::vector<std::uint32_t>& keys,
                      std::string (*makeKey)(std::string_view));
  std::uint32_t keyOfStreet(std::string_view name);
  std::uint32_t nextSeq();
  // Gives the addresses and interpolations without a street that of the nearest street, and
  // drops those that have none.
  void assignStreets();
  // The postcodes of the addresses: their summed positions and how often each town is named.
  struct PostcodeSums {
    double lat = 0, lon = 0;
    std::int64_t count = 0;
    std::vector<std::pair<std::uint32_t, std::int64_t>> towns;
  };
  using Postcodes = std::unordered_map<std::uint32_t, PostcodeSums>;
  // The objects of a few whole street keys, in order: a street's addresses lend their towns
  // only to the objects of the same key, so these can be given their towns and written on
  // their own.
  struct Batch {
    std::vector<Address> addresses;
    std::vector<Interpolation> interpolations;
    std::vector<Street> streets;
    std::vector<Poi> pois;
    std::size_t size() const {
      return addresses.size() + interpolations.size() + streets.size() + pois.size();
    }
    // Adds the objects of `later`, whose keys come after those held.
    void append(Batch&& later);
  };
  // The statements the rows go in with, prepared once.
  struct Inserts;
  // Gives the objects their towns, writes the addresses, streets and street keys, and keeps
  // the points of interest for `writePois`; by street key throughout.
  void writeByStreetKey(Postcodes& postcodes);
  // Starts finding the towns of the batch's objects.
  std::unique_ptr<TownAssignment::Pending> locateTowns(TownAssignment& towns, const Batch& batch);
  // Gives the batch's objects the towns found, in the order `locateTowns` took them.
  void takeTowns(const std::vector<TownAssignment::Assigned>& assigned, Batch& batch);
  // What an address row shares: street key, street, postcode, town, town keys and country.
  using Group = std::array<std::uint32_t, 6>;
  struct Groups {
    std::vector<Group> keys;                  // by street key
    std::vector<std::size_t> starts;          // of each group's addresses, and the last's end
    std::vector<std::string> interpolations;  // each group's list
  };
  // Orders the batch's addresses by group and the groups by street key.
  Groups sortIntoGroups(Batch& batch);
  void writeAddresses(Batch& batch, Inserts& inserts, Postcodes& postcodes);
  void writeStreets(const Batch& batch, Inserts& inserts);
  void writeStreetKeys(const Batch& batch, Inserts& inserts);
  void writePois();
  void writePostcodes(Postcodes postcodes);

  Database& db_;
  std::int64_t extract_;
  Statement insertPlace_;
  TextPool pool_;
  std::vector<std::uint32_t> streetKeys_;    // by the pool number of a street name
  std::vector<std::uint32_t> postcodeKeys_;  // by the pool number of a postcode as tagged
  // The tags of an address most often the same as those of the one before.
  TextPool::Recent recentStreet_, recentPostcode_, recentTown_, recentCountry_;
  KeyRanks ranks_{*this};
  // Of the writer's share of memory: seven sixteenths for the addresses, three thirty-seconds
  // for those without a street until they are given one, a thirty-second for the records' texts
  // too long to hold in place, a sixteenth each for the interpolations, their lines, the
  // streets, the points of interest by street and again by name, and the areas' edges; the rest
  // for the objects being written.
  TextSpill recordTexts_;
  RecordSpill<Address, ByStreetKey> addresses_;
  RecordSpill<Address, BySeq> streetlessAddresses_;
  TextSpill lines_;
  RecordSpill<Interpolation, ByStreetKey> interpolations_;
  std::vector<Interpolation> streetlessInterpolations_;  // rare: held until given a street
  RecordSpill<Street, ByStreetKey> streets_;
  NearestStreet streetLines_;
  bool streetless_ = false;
  std::vector<TownPlace> places_;
  RecordSpill<Poi, PoiByStreetKey> pois_;
  RecordSpill<Poi, PoiByName> poisByName_;
  std::vector<PostcodeArea> postcodeAreas_;
  std::vector<TownArea> areas_;
  AreaIndex areaIndex_;
  std::uint32_t seq_ = 0;
  ExtractCounts counts_;
  bool leaveOutKnown_ = false;
};

}  // namespace pelsund
