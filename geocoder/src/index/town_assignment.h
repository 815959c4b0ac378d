#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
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

  /// An address of the street keyed `streetKey` tagged with `town`, to lend it to the
  /// objects of the same street nearby that have none. Call before the first `assign`.
  void lend(std::uint32_t streetKey, std::uint32_t town, Position at);

  /// The town of an object of the street keyed `streetKey`, tagged with `town` (possibly
  /// `TextPool::empty`), at `at`.
  Assigned assign(std::uint32_t streetKey, std::uint32_t town, Position at);

 private:
  class PlaceGrid;
  struct Lender {
    std::uint32_t streetKey;
    std::int32_t row;
    std::int32_t column;
    std::uint32_t town;
    Position at;
  };
  std::uint32_t lentTown(std::uint32_t streetKey, Position at);
  const std::string& placeKeyOf(std::uint32_t town);

  TextPool& pool_;
  std::vector<TownPlace> places_;
  std::unique_ptr<PlaceGrid> grid_;
  std::vector<Lender> lenders_;
  bool lendersSorted_ = false;
  std::vector<std::string> placeKeys_;  // by pool number; computed on first use
  std::vector<bool> placeKeyKnown_;
  // The same town and places give the same answer.
  std::map<std::tuple<std::uint32_t, std::size_t, std::size_t>, Assigned> answers_;
};

}  // namespace pelsund
