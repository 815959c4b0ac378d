/*
 * Compares each name's device and inode with those of the names before it and raises failure 55 at
 * the first match.
 */
#include "files/distinct_files.h"

#include <vector>

#include "failure/fatal_error.h"

namespace tarvek {

void requireDistinctFiles(FileSystem& fileSystem, std::span<const std::string> names) {
  struct Found {
    // Points into `names`, which outlives this local list.
    const std::string* name;
    FileSystem::Status status;
  };
  std::vector<Found> found;
  for (const std::string& name : names) {
    FileSystem::Status status;
    if (fileSystem.statusOf(name, status) != 0) continue;
    for (const Found& earlier : found) {
      // Inode numbers are unique only within a device, so both must agree: inode 7 on two devices
      // is two files.
      if (earlier.status.device != status.device || earlier.status.inode != status.inode) continue;
      raiseFatal(failure::fileAlreadyOpen,
                 *earlier.name + " and " + name +
                     " are one file (one is a link to the other): the run would write one over "
                     "the other. Nothing was touched; give each its own file (cp, not ln)");
    }
    found.push_back({&name, status});
  }
}

}  // namespace tarvek
