#pragma once

#include <string>
#include <vector>

#include "chain/config_file.h"
#include "chain/source_description.h"
#include "online/answer_cache.h"

namespace pelsund {

/// The chain in force and where each part of it came from, for lookups and for
/// `pelsund config`.
struct ConfiguredChain {
  /// The configuration file looked for, and whether it was there.
  ConfigLocation config;
  bool fromFile = false;
  std::vector<SourceDescription> sources;
  /// Where each source was described: "FILE:LINE", or the built-in default chain.
  std::vector<std::string> origins;
  /// The answer cache of the server sources: "answers.db" in the directory where the default
  /// chain keeps its indexes; empty when there is none.
  std::string cachePath;
  CacheExpiry expiry;
  /// Where the expiry came from: "FILE:LINE" of the [cache] section, or "default".
  std::string expiryOrigin = "default";
};

/// The chain that the configuration file (`configLocation`) describes, one "[source NAME]"
/// section per source in the order they are asked, or `defaultChain` when there is no file.
/// A section's keys: "kind" (gazetteer, index, towns, nominatim, photon, pelias), "min_accuracy"
/// (1 to 9), "path" for the file kinds (the file must be readable), and the server settings of
/// `readServerSettings`. A "[cache]" section may set "found_days" and "not_found_days". Throws
/// `DataError` "FILE:LINE: reason" for the first thing wrong, so that every lookup fails the
/// same way until it is fixed. `lookup` gives the value of an environment variable or null.
ConfiguredChain configuredChain(const char* (*lookup)(const char*));

}  // namespace pelsund
