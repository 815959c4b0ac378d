#pragma once

#include <string>

#include "files/file_kind.h"
#include "platform/file_system.h"

namespace tarvek {

/// A handle just opened for a file of some kind, and how it came to be.
struct OpenedHandle {
  int handle;
  FileSystem::Access access;
  /// True when the file did not exist and was created empty for this open.
  bool created;
};

/// Opens `name` as a file of `kind` wants it: tries the kind's accesses in order (probe: read
/// and write, write only, read only; append: read and write, write only; input: read only;
/// output: write only), moving on only when an access is denied. A missing file is created
/// empty and opened again, except for input. Raises the failure the kind's column gives.
OpenedHandle openHandle(FileSystem& fileSystem, FileKind kind, const std::string& name);

}  // namespace tarvek
