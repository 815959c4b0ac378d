#pragma once

#include <optional>

#include "sources/geonames_towns.h"
#include "sources/source.h"
#include "sources/town_index.h"

namespace pelsund {

/// The towns of the world gazetteer, answered at town accuracy. Every place that towns are
/// read from stays behind this source.
class TownsSource : public Source {
 public:
  explicit TownsSource(TownSources sources);

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

 private:
  TownSources sources_;
  std::optional<TownIndex> index_;
};

}  // namespace pelsund
