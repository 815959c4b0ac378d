#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sources/source.h"
#include "sqlite/sqlite.h"

namespace pelsund {

/// Addresses, streets, postcodes and places of OpenStreetMap extracts, from an index that
/// "pelsund index" built. Accuracies: 8 the exact address, 7 an interpolated or neighbouring
/// house number, 6 the street, 5 the postcode, 4 the town. Where two objects fit equally well
/// and lie apart, it answers at the level that is certain, or not at all.
class OsmIndexSource : public Source {
 public:
  /// The index at `path`. A missing file is no failure unless `required`.
  OsmIndexSource(std::string path, bool required);

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

 private:
  std::string path_;
  bool required_;
  std::unique_ptr<Database> db_;
};

}  // namespace pelsund
