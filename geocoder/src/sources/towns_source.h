#pragma once

#include <optional>
#include <string>

#include "sources/geonames_towns.h"
#include "sources/source.h"
#include "sources/town_index.h"

namespace pelsund {

/// The towns of the world gazetteer, answered at town accuracy. Every place that towns are
/// read from stays behind this source.
class TownsSource : public Source {
 public:
  /// The towns of `sources`, indexed once into "towns.db" in `cacheDirectory` and rebuilt
  /// when the library or the catalog changes (see `openDerived`; empty: in memory).
  TownsSource(TownSources sources, std::string cacheDirectory);

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

 private:
  TownSources sources_;
  std::string cacheDirectory_;
  std::optional<TownIndex> index_;
};

}  // namespace pelsund
