// The index build's file faults, injected through its seam: the old index always survives.
#include "builder/index_build.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sqlite3.h>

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

// Every row of every table, in order, each value as its type and exact bytes; the extracts
// without the time they were indexed at.
std::string rowsOf(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> tables;
  const auto each = [&](const std::string& sql, const auto& row) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
  };
  each("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", [&](sqlite3_stmt* s) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  });
  std::string rows;
  for (const std::string& table : tables) {
    rows += "table " + table + "\n";
    // In the order written, where the table keeps one.
    sqlite3_stmt* probe = nullptr;
    const bool rowids = sqlite3_prepare_v2(db, ("SELECT rowid FROM " + table).c_str(), -1, &probe,
                                           nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    const std::string columns = table == "extracts" ? "id, name" : rowids ? "rowid, *" : "*";
    each("SELECT " + columns + " FROM " + table + " ORDER BY 1", [&](sqlite3_stmt* s) {
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        rows += std::to_string(sqlite3_column_type(s, c)) + ':';
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, c));
        rows.append(bytes != nullptr ? bytes : "",
                    static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
        rows += '|';
      }
      rows += '\n';
    });
  }
  sqlite3_close(db);
  return rows;
}

class IndexBuild : public ::testing::Test {
 protected:
  BuildSummary build(FileSeam& seam, std::size_t memory = std::size_t{64} << 20,
                     const std::vector<std::string>& extracts = {std::string(PELSUND_FIXTURES) +
                                                                 "/two_villages.osm"}) {
    return buildIndex(index_, extracts, seam, memory,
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

// Real data with streets and points of interest, addresses without a street, and a register.
const std::vector<std::string> manyKinds = {
    std::string(PELSUND_EXAMPLES) + "/liechtenstein.osm.pbf",
    std::string(PELSUND_FIXTURES) + "/boundaries.osm",
    std::string(PELSUND_FIXTURES) + "/two_villages.osm",
    std::string(PELSUND_FIXTURES) + "/street_numbers.osm",
    std::string(PELSUND_FIXTURES) + "/register.csv"};

TEST_F(IndexBuild, ABuildInLittleMemoryWritesTheSameRows) {
  FileSeam files;
  build(files, std::size_t{64} << 20, manyKinds);
  const std::string roomy = rowsOf(index_);
  fs::remove(index_);
  // A few dozen objects of each kind in memory at once: they go through many runs on disk.
  build(files, 8192, manyKinds);
  EXPECT_EQ(rowsOf(index_), roomy);
  EXPECT_NE(roomy.find("Vaduz"), std::string::npos);
}

TEST_F(IndexBuild, AFailedWriteOfAScratchFileFailsTheBuildAndLeavesTheOldIndex) {
  FaultySeam roomy, tight;
  build(roomy, std::size_t{64} << 20, manyKinds);
  build(tight, 8192, manyKinds);
  ASSERT_GT(tight.writes, roomy.writes + 10);
  const std::string before = bytesOf(index_);
  // Within the writes that only the tight build makes, which come before most of the index's.
  FaultySeam full;
  full.writesLeft = (tight.writes - roomy.writes) / 2;
  try {
    build(full, 8192, manyKinds);
    ADD_FAILURE() << "no failure";
  } catch (const DataError& error) {
    // That of a spill file, not the index's own.
    EXPECT_NE(std::string(error.what()).find(".building-"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("cannot write"), std::string::npos) << error.what();
  }
  EXPECT_EQ(bytesOf(index_), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace pelsund
