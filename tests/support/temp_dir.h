#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvek::testsupport {

/// A fresh, empty directory under TMPDIR (else /tmp) for one test, removed with everything in
/// it when the object goes. Files are read and written as raw bytes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const noexcept { return path_; }
  /// An open descriptor of the directory, valid while the object lives (for *at calls).
  int fd() const noexcept { return fd_; }
  /// The full path of `name` inside the directory.
  std::filesystem::path pathOf(std::string_view name) const;

  /// Creates or replaces `name` with exactly `bytes`.
  void writeFile(std::string_view name, std::string_view bytes) const;
  /// The bytes of `name`; fails the test (and returns "") when it cannot be read.
  std::string readFile(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace tarvek::testsupport
