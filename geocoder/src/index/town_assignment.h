#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/position.h"
#include "index/text_pool.h"

namespace pelsund {

/// A place node of an extract, as towns are taken from it.
struct TownPlace {
  std::uint32_t name;  // in the pool
  std::string key;
  std::string keyDe;
  int rank;
  Position at;
};

/// Gives the objects of one extract their towns: an object's own town, else that of the
/// nearest address of the same street within reach that has one, else the nearest town-sized
/// place; and the keys it is found by, which add the places around it. The places and the
/// lending addresses are put into grids once, so each object costs a few cell visits.
class TownAssignment {
 public:
  /// The shown town and the keys ("|schaan|vaduz|") of an object, as numbers in the pool.
  struct Assigned {
    std::uint32_t town;
    std::uint32_t keys;
  };

  TownAssignment(TextPool& pool, std::vector<TownPlace> places);
  ~TownAssignment();

  /// An object to give a town: of the street keyed `streetKey`, tagged with `town` (possibly
  /// `TextPool::empty`), at `at`.
  struct Located {
    std::uint32_t streetKey;
    std::uint32_t town;
    Position at;
  };

  /// An address of the street keyed `streetKey` tagged with `town`, to lend it to the
  /// objects of the same street nearby that have none. Call before `assign`.
  void lend(std::uint32_t streetKey, std::uint32_t town, Position at);

  /// The towns of `objects`, in their order.
  std::vector<Assigned> assign(const std::vector<Located>& objects);

 private:
  class PlaceGrid;
  // A lending address, by its street key and cell in one number, for a cheap sort.
  struct Lender {
    std::uint64_t cell;
    std::uint32_t town;
    Position at;
  };
  static std::uint64_t lenderCell(std::uint32_t streetKey, std::int32_t row, std::int32_t column);
  std::uint32_t lentTown(std::uint32_t streetKey, Position at) const;
  const std::string& placeKeyOf(std::uint32_t town);

  TextPool& pool_;
  std::vector<TownPlace> places_;
  std::unique_ptr<PlaceGrid> grid_;
  std::vector<Lender> lenders_;
  bool lendersSorted_ = false;
  std::vector<std::string> placeKeys_;  // by pool number; computed on first use
  std::vector<bool> placeKeyKnown_;
};

}  // namespace pelsund
