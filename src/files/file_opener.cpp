/*
 * Opens a file by kind and tells which access was granted. `openHandle` runs one round of
 * `tryAccesses`, creates the file if it is merely missing, then runs a second round; an open that
 * still fails goes to `refuse`, which picks the number and words the diagnostic. A negative result
 * from `FileSystem` is an errno negated.
 */
#include "files/file_opener.h"

#include <span>

#include "failure/fatal_error.h"
#include "files/file_errors.h"

namespace tarvek {
namespace {

using Access = FileSystem::Access;

std::span<const Access> accessOrder(FileKind kind) {
  // The arrays are static because the returned span only points at them; locals would be gone by
  // the time the caller loops.
  static constexpr Access probe[] = {Access::readWrite, Access::writeOnly, Access::readOnly};
  static constexpr Access append[] = {Access::readWrite, Access::writeOnly};
  static constexpr Access input[] = {Access::readOnly};
  static constexpr Access output[] = {Access::writeOnly};
  switch (kind) {
    case FileKind::probe:
      return probe;
    case FileKind::append:
      return append;
    case FileKind::input:
      return input;
    case FileKind::output:
      break;
  }
  return output;
}

const char* purpose(FileKind kind) {
  switch (kind) {
    case FileKind::probe:
      return "cannot open to take its size";
    case FileKind::append:
      return "cannot open for appending";
    case FileKind::input:
      return "cannot open for reading";
    case FileKind::output:
      break;
  }
  return "cannot open for writing";
}

// After a failed round this describes the last access tried, so the failure raised is that one's
// and not the first refusal's.
struct Attempt {
  int result;  // a handle, or -errno of the last access tried
  Access access;
  OpenProblem problem;
};

Attempt tryAccesses(FileSystem& fileSystem, FileKind kind, const std::string& name) {
  Attempt attempt{-1, Access::readOnly, OpenProblem::other};
  for (Access access : accessOrder(kind)) {
    attempt.access = access;
    attempt.result = fileSystem.open(name, access);
    if (attempt.result >= 0) return attempt;
    attempt.problem = classifyOpenError(-attempt.result, fileSystem, name);
    // A denial lets the loop go on: a probe of a read-only file can get EACCES for `readWrite` and
    // `writeOnly`, then a handle for `readOnly`. Any other problem, such as a missing file, ends
    // the round at once.
    if (!isAccessDenial(attempt.problem)) break;
  }
  return attempt;
}

[[noreturn]] void refuse(FileKind kind, const std::string& name, const Attempt& attempt) {
  raiseFatal(openFailureNumber(kind, attempt.problem),
             name + ": " + purpose(kind) + ": " + describeError(-attempt.result));
}

}  // namespace

OpenedHandle openHandle(FileSystem& fileSystem, FileKind kind, const std::string& name) {
  Attempt attempt = tryAccesses(fileSystem, kind, name);
  if (attempt.result >= 0) return {attempt.result, attempt.access, false};
  if (attempt.problem != OpenProblem::missingFile || kind == FileKind::input) {
    refuse(kind, name, attempt);
  }
  const int created = fileSystem.create(name);
  if (created < 0) {
    raiseFatal(createFailureNumber(-created), name + ": cannot create: " + describeError(-created));
  }
  attempt = tryAccesses(fileSystem, kind, name);
  if (attempt.result >= 0) return {attempt.result, attempt.access, true};
  // Gone again right after it was made: nothing a user can mend by making the file.
  if (attempt.problem == OpenProblem::missingFile) attempt.problem = OpenProblem::other;
  // As `other`, the vanished file ends an output with 67 and a probe or append with 75, where
  // `missingFile` would have given 53.
  refuse(kind, name, attempt);
}

}  // namespace tarvek
