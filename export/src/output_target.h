#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace tarvek::exporter {

/// Where an export goes: standard output, or a file that is replaced only once the whole
/// export is written and on the disk, so neither a failed export nor a power loss leaves a
/// half-written file in its place.
class OutputTarget {
 public:
  /// Standard output for an empty `path`; else a new file beside `path` (beside the file a
  /// symbolic link names), renamed to it by `commit`. Something that is no regular file (a
  /// device, a pipe) is written directly. Raises `ExportError` when the output cannot be opened.
  explicit OutputTarget(std::string path);
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;
  /// Removes the new file when `commit` was not reached.
  ~OutputTarget();

  std::ostream& stream();
  /// Writes everything out and, for a file, puts it in place; raises `ExportError` when
  /// anything could not be written.
  void commit();

 private:
  std::string path_;
  /// The new file, empty while writing to standard output or directly to `path_`.
  std::string partPath_;
  /// The file the new one replaces: `path_`, or the file it links to.
  std::string replaced_;
  std::ofstream file_;
  bool committed_ = false;
};

}  // namespace tarvek::exporter
