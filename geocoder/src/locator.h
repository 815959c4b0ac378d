#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "answer.h"
#include "geonames_towns.h"

namespace pelsund {

/// Where one lookup takes its data from.
struct DataSources {
  /// The gazetteer of exact addresses.
  std::string gazetteer;
  /// True when the gazetteer was named explicitly, so that a missing file is a failure.
  bool gazetteerRequired = false;
  TownSources towns;
};

/// The data sources named by the environment: PELSUND_GAZETTEER (else "pelsund.tsv" in the
/// current directory), PELSUND_TOWNS (else the installed libgeonames0) and PELSUND_TOWN_NAMES
/// (else the installed German catalog). `lookup` gives the value of a variable or null.
DataSources dataSourcesFrom(const char* (*lookup)(const char*));

/// The answer for `address`: 601 when it holds no word; the gazetteer entry when there is one;
/// else its town from the world gazetteer at accuracy 4; else 602. When a source that the
/// lookup needs cannot be read, the answer is 500 and the reason goes to `diagnostics`, as do
/// the gazetteer's malformed lines.
Answer locate(std::string_view address, const DataSources& sources, std::ostream& diagnostics);

}  // namespace pelsund
