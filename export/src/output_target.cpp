#include "output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "dossier_reader.h"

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
  const std::string replaced = error ? path_ : target.string();
  if (!error && !std::filesystem::is_regular_file(target, error)) {
    file_.open(path_, std::ios::binary | std::ios::trunc);
    if (!file_) fail(path_, "open for writing", errno);
    return;
  }
  std::vector<char> part(replaced.begin(), replaced.end());
  for (const char c : std::string_view(".XXXXXX")) part.push_back(c);
  part.push_back('\0');
  const int handle = mkstemp(part.data());
  if (handle < 0) fail(path_, "create", errno);
  partPath_ = part.data();
  // mkstemp makes the file for its owner alone; the export gets the mode any new file would.
  const mode_t mask = umask(0);
  umask(mask);
  const bool modeSet = fchmod(handle, 0666 & ~mask) == 0;
  const int modeError = errno;
  close(handle);
  if (!modeSet) fail(partPath_, "set the mode of", modeError);
  file_.open(partPath_, std::ios::binary | std::ios::trunc);
  if (!file_) fail(partPath_, "open for writing", errno);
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
  errno = 0;
  file_.close();
  if (!file_) fail(path_, "write", errno != 0 ? errno : EIO);
  if (!partPath_.empty() && std::rename(partPath_.c_str(), replaced_.c_str()) != 0) {
    fail(path_, "replace", errno);
  }
  committed_ = true;
}

}  // namespace tarvek::exporter
