#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builder/area_index.h"
#include "builder/position.h"
#include "builder/text_pool.h"
#include "builder/worker_pool.h"

namespace pelsund {

/// A place node of an extract, as towns are taken from it.
struct TownPlace {
  std::uint32_t name;  // in the pool
  std::string key;
  std::string keyDe;
  int rank;
  Position at;
};

/// A boundary of an extract, as towns, countries and postcodes are taken from it; its rings
/// are in the `AreaIndex` under the same number.
struct TownArea {
  std::uint32_t name = TextPool::empty;      // in the pool
  std::string key;                           // of the name, as places are keyed
  int level = 0;                             // admin_level; 0 for a postcode area
  std::uint32_t country = TextPool::empty;   // ISO 3166-1 code of a level 2 area, upper case
  std::uint32_t postcode = TextPool::empty;  // postcode key of a postcode area
};

/// Gives the objects of one extract their towns: an object's own town, else that of the
/// nearest address of the same street within reach that has one, else its municipality
/// (the administrative area of level 8 it lies in), else the nearest town-sized place; and
/// the keys it is found by, which add the areas it lies in and the places around it. The
/// country and postcode an object lacks come from the areas it lies in. The places, areas and
/// lending addresses are put into grids once, so each object costs a few cell visits. What
/// decides an object's town is found on threads kept for the assignment's life, so that a
/// batch's can be found while the caller writes the batch before.
class TownAssignment {
 public:
  /// The shown town, the keys ("|schaan|vaduz|"), the country and the postcode key of an
  /// object, as numbers in the pool.
  struct Assigned {
    std::uint32_t town;
    std::uint32_t keys;
    std::uint32_t country;
    std::uint32_t postcode;
    bool operator==(const Assigned&) const = default;
  };

  /// `areas` are numbered as in `areaIndex`, which must be prepared.
  TownAssignment(TextPool& pool, std::vector<TownPlace> places, std::vector<TownArea> areas,
                 AreaIndex areaIndex);
  ~TownAssignment();

  /// An object to give a town: of the street keyed `streetKey`, at `at`, tagged with `town`,
  /// `country`, `postcode` (a postcode key) and `hamlet` (addr:place), each possibly
  /// `TextPool::empty`.
  struct Located {
    std::uint32_t streetKey;
    std::uint32_t town;
    Position at;
    std::uint32_t country = TextPool::empty;
    std::uint32_t postcode = TextPool::empty;
    std::uint32_t hamlet = TextPool::empty;
  };

  /// An address of the street keyed `streetKey` tagged with `town`, to lend it to the
  /// objects of the same street nearby that have none. Call before `assign`.
  void lend(std::uint32_t streetKey, std::uint32_t town, Position at);

  /// Forgets the addresses lent, for objects of other streets.
  void forgetLenders() { lenders_.clear(); }

  /// Objects whose towns are being found, from `locate` to `assign`.
  class Pending;

  /// Starts finding the towns of `objects` with the addresses lent since `forgetLenders`, on
  /// the assignment's threads, and forgets those addresses.
  std::unique_ptr<Pending> locate(std::vector<Located> objects);
  /// The towns of the objects of `pending`, in their order, once found.
  std::vector<Assigned> assign(Pending& pending);
  /// The towns of `objects`, in their order.
  std::vector<Assigned> assign(const std::vector<Located>& objects);

 private:
  class PlaceGrid;
  // What decides an object's town, found for each object on its own, so in several threads.
  struct Found {
    std::uint32_t town;  // its own or lent
    std::uint32_t hamlet;
    std::size_t municipality;  // the nearest town-sized place
    std::size_t near;          // the nearest place of any size
    std::vector<std::uint32_t> areas;
    auto operator<=>(const Found&) const = default;
  };
  // A lending address, by its street key and cell in one number, for a cheap sort.
  struct Lender {
    std::uint64_t cell;
    std::uint32_t town;
    Position at;
  };
  Found find(const Located& object, const std::vector<Lender>& lenders,
             AreaIndex::Reader& areas) const;
  // The order in which `objects` are found: by place where the areas are read from disk, else
  // as they come. The answers do not depend on it.
  std::vector<std::uint32_t> askingOrder(const std::vector<Located>& objects) const;
  std::uint32_t shownTown(const Found& found) const;
  std::string townKeys(const Found& found, std::uint32_t shown);
  // The value `field` of the first of `areas` that has one.
  std::uint32_t fromAreas(const std::vector<std::uint32_t>& areas,
                          std::uint32_t TownArea::*field) const;
  static std::uint64_t lenderCell(std::uint32_t streetKey, std::int32_t row, std::int32_t column);
  static std::uint32_t lentTown(const std::vector<Lender>& lenders, std::uint32_t streetKey,
                                Position at);
  const std::string& placeKeyOf(std::uint32_t town);

  TextPool& pool_;
  std::vector<TownPlace> places_;
  std::vector<TownArea> areas_;
  AreaIndex areaIndex_;
  std::unique_ptr<PlaceGrid> grid_;
  std::vector<Lender> lenders_;
  std::vector<std::string> placeKeys_;  // by pool number; computed on first use
  std::vector<bool> placeKeyKnown_;
  std::unique_ptr<WorkerPool> threads_;  // started for the first batch large enough
};

class TownAssignment::Pending {
 public:
  /// Waits for the threads still finding, whose results are then dropped.
  ~Pending();

 private:
  friend class TownAssignment;
  std::vector<Located> objects_;
  std::vector<Lender> lenders_;       // by cell
  std::vector<Found> found_;          // by object
  std::vector<std::uint32_t> order_;  // of the objects, as they are found
  WorkerPool* threads_ = nullptr;
  std::shared_ptr<WorkerPool::Job> job_;  // none where found on the caller's thread
};

}  // namespace pelsund
