#pragma once

#include <vector>

#include "chain/source_description.h"

namespace pelsund {

/// The chain used when nothing else is configured: the gazetteer file (the user's own
/// corrections), then the OpenStreetMap index, then the world's towns. Paths come from the
/// environment, read through `lookup` (a variable's value or null): PELSUND_GAZETTEER (else
/// "pelsund.tsv" in the current directory), PELSUND_INDEX (else `defaultIndexPath`),
/// PELSUND_TOWNS (else the installed libgeonames0) and PELSUND_TOWN_NAMES (else its installed
/// German catalog). A file named by a variable must exist; a default one may be missing. The
/// gazetteer's and the towns' caches go to $XDG_CACHE_HOME/pelsund (else ~/.cache/pelsund).
std::vector<SourceDescription> defaultChain(const char* (*lookup)(const char*));

}  // namespace pelsund
