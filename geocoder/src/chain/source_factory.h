#pragma once

#include <memory>

#include "chain/source_description.h"
#include "sources/source.h"

namespace pelsund {

/// The source `description` describes. The settings by kind:
/// - "gazetteer" and "osm-index": "path", and "required" ("yes" when a missing file is a
///   failure);
/// - "towns": "library", "names", and "names-required" ("yes" when a missing catalog is one);
/// - "gazetteer" and "towns": "cache", the directory their indexes are kept in (left out:
///   built in memory);
/// - "nominatim", "photon", "pelias": see `makeServerSource`.
/// Throws `DataError` for an unknown kind or a missing setting.
std::unique_ptr<Source> makeSource(const SourceDescription& description);

}  // namespace pelsund
