#pragma once

#include <cstddef>
#include <string>

namespace pelsund {

class FileSeam;

/// What a build of one extract may hold in memory, and where it spills what does not fit.
///
/// The budget is shared in halves: `nodeShare` for the locations of the nodes that wanted ways
/// need and for the interpolations' ends, held through the third pass, and `objectShare` for the
/// objects the `IndexWriter` collects until it writes them and the areas' edges. Each part that
/// outgrows its share spills to files named `spillPrefix` plus a suffix of its own
/// (".node-ids", ".addresses", ".areas", ...). What no share covers (libosmium's buffers and the
/// areas it is assembling, SQLite's page cache, the writer's `TextPool` of the texts that repeat:
/// streets, towns, postcodes and keys) comes on top.
struct BuildLimits {
  /// Bytes of memory the build's own data may take.
  std::size_t memory = 0;
  /// The path that each spill file's name starts with: the build's temporary index file, so
  /// that the removal of what killed builds left takes them too.
  std::string spillPrefix;
  /// What the spill files are written and read through (see `SpillFile`); needed only where
  /// something spills.
  FileSeam* seam = nullptr;

  /// The bytes for the node locations.
  std::size_t nodeShare() const { return memory / 2; }
  /// The bytes for the writer's objects.
  std::size_t objectShare() const { return memory - memory / 2; }
};

}  // namespace pelsund
