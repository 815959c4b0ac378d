/*
 * Creates a uniquely named directory, keeps a descriptor of it open, and resolves the names given
 * to the file methods against its path. The destructor closes the descriptor and then removes the
 * tree.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

namespace tarvek::testsupport {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so afterwards `pattern`
  // holds the real name.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvek-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + pattern);
}

TempDir::~TempDir() {
  ::close(fd_);
  std::error_code ignored;
  // The overload with an error code is used because an exception leaving a destructor would end
  // the test program.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::pathOf(std::string_view name) const { return path_ / name; }

void TempDir::writeFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here too, since a failed stream stays failed through
  // the write.
  if (!out) throw std::runtime_error("cannot write " + pathOf(name).string());
}

std::string TempDir::readFile(std::string_view name) const {
  std::ifstream in(pathOf(name), std::ios::binary);
  if (!in) {
    // This marks the test as failed but does not stop it; the caller goes on with an empty string.
    ADD_FAILURE() << "cannot read " << pathOf(name);
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(std::string_view name) const { return std::filesystem::exists(pathOf(name)); }

}  // namespace tarvek::testsupport
