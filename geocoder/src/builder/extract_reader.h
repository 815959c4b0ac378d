#pragma once

#include <functional>
#include <string>

#include "builder/build_limits.h"
#include "builder/index_writer.h"

namespace pelsund {

/// Reports how far the reading has come: the pass (1 to 3), its name, objects read so far.
using ReadProgress = std::function<void(int pass, const char* phase, std::uint64_t objects)>;

/// An object of an extract that was left out: the line it starts on, and what it is and why.
using ObjectProblem = std::function<void(std::uint64_t line, const std::string& what)>;

/// Reads the OpenStreetMap extract at `path` (.osm.pbf, .osm, .osm.bz2, .osm.gz) and writes
/// what pelsund searches into `writer`. Three passes keep memory in proportion to what is
/// kept: the first collects the multipolygons with addresses or postcodes, the second the
/// nodes that wanted ways need, the third reads them all, holding the nodes' locations within
/// `limits.nodeShare()`. An object that the reader cannot take (see `XmlObjectFilter` and
/// `PbfObjectFilter`) is left out and goes to `problem` (the first 100 of them, with line 0 in
/// a PBF); the reading goes on. Returns the objects left out. Throws `DataError` when the file
/// cannot be read or is not valid OSM data.
std::int64_t readExtract(const std::string& path, IndexWriter& writer, const BuildLimits& limits,
                         const ReadProgress& progress, const ObjectProblem& problem);

}  // namespace pelsund
