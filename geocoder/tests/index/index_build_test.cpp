// The index build's file faults, injected through its seam: the old index always survives.
#include "index/index_build.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data_error.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts reads and writes, and fails them once a budget is spent.
class FaultySeam : public FileSeam {
 public:
  long writesLeft = -1;  // -1: no limit
  long readsLeft = -1;
  bool renameFails = false;
  bool syncFails = false;
  long writes = 0;

  bool mayWrite(std::size_t) override {
    ++writes;
    return writesLeft < 0 || writesLeft-- > 0;
  }
  bool mayRead(std::size_t) override { return readsLeft < 0 || readsLeft-- > 0; }
  int rename(const char* from, const char* to) override {
    if (!renameFails) return FileSeam::rename(from, to);
    errno = EXDEV;
    return -1;
  }
  int sync(const char* path) override {
    if (!syncFails) return FileSeam::sync(path);
    errno = EIO;
    return -1;
  }
};

class IndexBuild : public ::testing::Test {
 protected:
  BuildSummary build(FileSeam& seam) {
    return buildIndex(index_, {std::string(PELSUND_FIXTURES) + "/two_villages.osm"}, seam,
                      std::size_t{64} << 20,
                      [](const std::string&, int, const char*, std::uint64_t) {});
  }

  testing::ScratchDirectory scratch_{"build"};
  const fs::path& dir_ = scratch_.path();
  const std::string index_ = (dir_ / "addresses.db").string();
};

TEST_F(IndexBuild, AFailedBuildLeavesTheOldIndexAndNoTemporaryFile) {
  FaultySeam counting;
  const BuildSummary first = build(counting);
  EXPECT_GT(first.counts.addresses, 0);
  const std::string before = bytesOf(index_);

  FaultySeam fullDisk;
  fullDisk.writesLeft = counting.writes / 2;
  FaultySeam readError;
  readError.readsLeft = 2;
  FaultySeam renameError;
  renameError.renameFails = true;
  FaultySeam syncError;
  syncError.syncFails = true;
  const struct {
    FaultySeam* seam;
    const char* reason;
  } cases[] = {{&fullDisk, "full"},
               {&readError, "I/O error"},
               {&renameError, "cannot rename"},
               {&syncError, "to the disk"}};
  for (const auto& c : cases) {
    try {
      build(*c.seam);
      ADD_FAILURE() << "no failure for " << c.reason;
    } catch (const DataError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(bytesOf(index_), before) << c.reason;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << c.reason;
  }
}

}  // namespace
}  // namespace pelsund
