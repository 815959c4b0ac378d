#pragma once

#include <string>

#include "files/file_kind.h"
#include "platform/file_system.h"

namespace tarvek {

/// Why an open was refused, in the terms the failure numbers are chosen by.
enum class OpenProblem { missingDirectory, missingFile, lockedOrShared, accessDenied, other };

/// Sorts the errno of a refused open (or remove) of `name`. An ENOENT is a missing file only
/// when the directory that should hold it exists.
OpenProblem classifyOpenError(int error, FileSystem& fileSystem, const std::string& name);

/// Whether the next access of the fallback order is worth trying after `problem`.
bool isAccessDenial(OpenProblem problem);

/// The failure number for an open of `kind` that ends with `problem`.
int openFailureNumber(FileKind kind, OpenProblem problem);

/// The failure number for a refused create: 67 when the disk has no room for the entry, else 75.
int createFailureNumber(int error);

/// The failure number for a read, write, seek, cut or close that failed with `error`.
int transferFailureNumber(int error);

/// The failure number for a remove that ended with `problem` (a missing file is no failure).
int removeFailureNumber(OpenProblem problem);

/// A file type in words for a diagnostic, e.g. "a FIFO".
std::string describeFileType(FileSystem::Type type);

/// The system's own words for `error`, e.g. "No space left on device".
std::string describeError(int error);

}  // namespace tarvek
