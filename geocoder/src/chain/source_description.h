#pragma once

#include <map>
#include <string>
#include <vector>

namespace pelsund {

/// One source of a chain as a list of settings, so that the default chain and a configuration
/// file describe sources alike.
struct SourceDescription {
  /// What the source is: "gazetteer", "osm-index" or "towns" (see `makeSource`).
  std::string kind;
  /// The name that `pelsund lookup` shows for its answers.
  std::string name;
  /// An answer at or above this accuracy ends the chain; a lower one is kept in case no later
  /// source does better.
  int minAccuracy = 1;
  /// The settings of its kind, such as "path" or "required" (see `makeSource`).
  std::map<std::string, std::string> settings;
};

/// The chain used when nothing else is configured: the gazetteer file (the user's own
/// corrections), then the OpenStreetMap index, then the world's towns. Paths come from the
/// environment, read through `lookup` (a variable's value or null): PELSUND_GAZETTEER (else
/// "pelsund.tsv" in the current directory), PELSUND_INDEX (else `defaultIndexPath`),
/// PELSUND_TOWNS (else the installed libgeonames0) and PELSUND_TOWN_NAMES (else its installed
/// German catalog). A file named by a variable must exist; a default one may be missing. The
/// gazetteer's and the towns' caches go to $XDG_CACHE_HOME/pelsund (else ~/.cache/pelsund).
std::vector<SourceDescription> defaultChain(const char* (*lookup)(const char*));

}  // namespace pelsund
