/*
 * Chooses the destination on construction and settles it in `commit`. An empty path means standard
 * output, an existing target that is no regular file is opened directly, and anything else is
 * written to a uniquely named file next to its target. `commit` must come after the last write,
 * since it closes the file before replacing the target.
 */
#include "output_target.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

#include "dossier_reader.h"
#include "platform/posix_durable_replace.h"
#include "platform/posix_unique_file.h"

namespace tarvek::exporter {
namespace {

[[noreturn]] void fail(const std::string& name, const char* action, int error) {
  throw ExportError(name + ": cannot " + action + ": " + std::strerror(error));
}

}  // namespace

OutputTarget::OutputTarget(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(path_, error);
  // A path that cannot be resolved, such as a file that does not exist yet, is used as given.
  const std::string replaced = error ? path_ : target.string();
  if (!error && !std::filesystem::is_regular_file(target, error)) {
    file_.open(path_, std::ios::binary | std::ios::trunc);
    if (!file_) fail(path_, "open for writing", errno);
    return;
  }
  if (const int created = createUniqueFile(replaced + ".", partPath_); created < 0) {
    fail(path_, "create", -created);
  }
  file_.open(partPath_, std::ios::binary | std::ios::trunc);
  if (!file_) {
    // Saved first, because the removal below may change errno.
    const int openError = errno;
    // The destructor does not run for a constructor that throws.
    std::remove(partPath_.c_str());
    fail(partPath_, "open for writing", openError);
  }
  replaced_ = replaced;
}

OutputTarget::~OutputTarget() {
  if (!partPath_.empty() && !committed_) std::remove(partPath_.c_str());
}

std::ostream& OutputTarget::stream() { return path_.empty() ? std::cout : file_; }

void OutputTarget::commit() {
  if (path_.empty()) {
    std::cout.flush();
    if (!std::cout) fail("standard output", "write", errno);
    return;
  }
  // Cleared so that a value left by an earlier call is not reported. A write that failed before
  // the close may leave it at 0, and EIO is named then.
  errno = 0;
  file_.close();
  if (!file_) fail(path_, "write", errno != 0 ? errno : EIO);
  if (!partPath_.empty()) {
    if (const int replaced = replaceDurably(partPath_, replaced_); replaced != 0) {
      fail(path_, "replace", -replaced);
    }
  }
  // Reached only after the replacement succeeded; until then the destructor still removes the new
  // file.
  committed_ = true;
}

}  // namespace tarvek::exporter
