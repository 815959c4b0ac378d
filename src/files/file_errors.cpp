/*
 * Turns system error codes into failure numbers by two routes. Opens and removes go through
 * `classifyOpenError` first, and its result drives both the fallback to another access and the
 * choice of number; creates and transfers map the errno directly. The codes taken here are
 * positive, so callers negate a `FileSystem` result before passing it.
 */
#include "files/file_errors.h"

#include <cerrno>
#include <cstring>

#include "failure/fatal_error.h"

namespace tarvek {

OpenProblem classifyOpenError(int error, FileSystem& fileSystem, const std::string& name) {
  switch (error) {
    case ENOTDIR:
      return OpenProblem::missingDirectory;
    case ENOENT:
      // ENOENT also comes back when a directory on the path is missing, so the directory is asked
      // about to tell the two apart; for an input that decides between failure 53 and 76.
      return fileSystem.directoryExists(name) ? OpenProblem::missingFile
                                              : OpenProblem::missingDirectory;
    case EACCES:
    case EPERM:
    case EISDIR:
      return OpenProblem::accessDenied;
    case EROFS:
    case ETXTBSY:
      return OpenProblem::lockedOrShared;
    default:
      return OpenProblem::other;
  }
}

bool isAccessDenial(OpenProblem problem) {
  // A file held by the system (a read-only mount, a running program) may still grant a
  // lesser access, just as a read-only file does.
  return problem == OpenProblem::accessDenied || problem == OpenProblem::lockedOrShared;
}

int openFailureNumber(FileKind kind, OpenProblem problem) {
  switch (problem) {
    case OpenProblem::missingDirectory:
      return failure::pathNotFound;
    case OpenProblem::missingFile:
      return failure::fileNotFound;
    case OpenProblem::lockedOrShared:
      return failure::permissionDenied;
    case OpenProblem::accessDenied:
      return failure::pathFileAccessError;
    case OpenProblem::other:
      break;
  }
  // Only `other` gets this far: an unclassified error such as EMFILE gives 53 for an input, 67 for
  // an output and 75 for a probe or append.
  switch (kind) {
    case FileKind::input:
      return failure::fileNotFound;
    case FileKind::output:
      return failure::tooManyFiles;
    case FileKind::probe:
    case FileKind::append:
      break;
  }
  return failure::pathFileAccessError;
}

int createFailureNumber(int error) {
  return error == ENOSPC ? failure::tooManyFiles : failure::pathFileAccessError;
}

int transferFailureNumber(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return failure::diskFull;
    case EIO:
      return failure::deviceIoError;
    // The same two codes `classifyOpenError` sorts as `lockedOrShared`, so a refused open and a
    // failed write both give 70 for them.
    case EROFS:
    case ETXTBSY:
      return failure::permissionDenied;
    default:
      return failure::pathFileAccessError;
  }
}

int removeFailureNumber(OpenProblem problem) {
  switch (problem) {
    case OpenProblem::missingDirectory:
      return failure::pathNotFound;
    case OpenProblem::lockedOrShared:
      return failure::permissionDenied;
    // `missingFile` would land here too, but `FileTable::removeFile` returns before asking for its
    // number.
    default:
      return failure::pathFileAccessError;
  }
}

std::string describeFileType(FileSystem::Type type) {
  switch (type) {
    case FileSystem::Type::regular:
      return "a regular file";
    case FileSystem::Type::directory:
      return "a directory";
    case FileSystem::Type::fifo:
      return "a FIFO";
    case FileSystem::Type::device:
      return "a device";
    case FileSystem::Type::other:
      break;
  }
  return "a special file";
}

std::string describeError(int error) { return std::strerror(error); }

}  // namespace tarvek
