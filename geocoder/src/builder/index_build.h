#pragma once

#include <functional>
#include <string>
#include <vector>

#include "builder/build_limits.h"
#include "builder/extract_reader.h"
#include "builder/file_seam.h"
#include "builder/index_writer.h"

namespace pelsund {

/// What one address register gave.
struct RegisterSummary {
  std::string path;  // as given
  ExtractCounts counts;
  std::int64_t skipped = 0;  // rows that could not be read
  std::string replaced;      // when the rows it replaced were indexed; empty when it is new
};

/// What a build did.
struct BuildSummary {
  ExtractCounts counts;  // summed over the OpenStreetMap extracts read
  std::vector<RegisterSummary> registers;
  bool openStreetMap = false;  // whether the index holds OpenStreetMap data, kept or read
  std::int64_t skipped = 0;    // objects of the extracts read that could not be
  double seconds = 0;
};

/// Reports progress: the extract being read, then as `ReadProgress` does.
using BuildProgress = std::function<void(const std::string& extract, int pass, const char* phase,
                                         std::uint64_t objects)>;
/// Reports a row of a register or an object of an extract that was skipped: the file's path as
/// given, its line, what and why.
using SkippedRow =
    std::function<void(const std::string& file, std::uint64_t line, const std::string& reason)>;

/// Builds the index at `output` from `extracts`, keeping the rows of any other extract that an
/// existing index at `output` holds; an extract indexed before has its rows replaced. An
/// OpenStreetMap extract is known by its file name, a register by its whole path. The index is
/// built in a temporary file beside `output` and renamed over it at the end, so that a failed or
/// interrupted build leaves the old index as it was; those that killed builds left are removed. A
/// link at `output` is followed (see `followLinks`); an `output` that is not a regular file is
/// refused before anything is written. A build holds the lock OUTPUT.lock while it runs; a
/// second build of the same index is refused while it is held, naming the process that holds
/// it. All file access goes through `seam`. Throws `DataError` with the reason when the
/// build fails; an existing `output` that is no index of this version is refused, not replaced.
/// Address registers among `extracts` (see `isRegisterFile`) are read after the OpenStreetMap
/// extracts, each adding the addresses that the index does not hold yet; their skipped rows go
/// to `skipped`, as do the objects of an extract that cannot be read. What the build holds of each
/// extract stays within `memory` bytes as `BuildLimits` shares them; the rest spills to temporary
/// files beside the temporary index, removed at the end as it is.
BuildSummary buildIndex(const std::string& output, const std::vector<std::string>& extracts,
                        FileSeam& seam, std::size_t memory, const BuildProgress& progress,
                        const SkippedRow& skipped = {});

}  // namespace pelsund
