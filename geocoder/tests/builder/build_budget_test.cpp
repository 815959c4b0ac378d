// A build under a memory budget that forces its node locations into chunks gives the rows of
// one that holds them all, whatever the ids and their order; a fault while spilling fails the
// build and leaves the old index.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/memory/buffer.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "builder/index_build.h"
#include "data_error.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t unbounded = std::size_t{64} << 20;

// Every row of every table, each table's sorted; the time an extract was indexed left out.
std::vector<std::string> rowsOf(const std::string& index) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(index.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> tables;
  sqlite3_exec(
      db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
      [](void* names, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(names)->push_back(values[0]);
        return 0;
      },
      &tables, nullptr);
  std::vector<std::string> dump;
  for (const std::string& table : tables) {
    const std::string sql =
        table == "extracts" ? "SELECT id, name FROM extracts" : "SELECT * FROM " + table;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
    std::vector<std::string> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
      std::string row = table;
      for (int column = 0; column < sqlite3_column_count(select); ++column) {
        row += '|';
        if (sqlite3_column_type(select, column) == SQLITE_FLOAT) {
          // Every bit of it.
          const double value = sqlite3_column_double(select, column);
          char bits[sizeof value];
          std::memcpy(bits, &value, sizeof value);
          row += "f:" + std::string(bits, sizeof bits);
        } else {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, column));
          row += bytes ? std::string(bytes,
                                     static_cast<std::size_t>(sqlite3_column_bytes(select, column)))
                       : std::string("null");
        }
      }
      rows.push_back(row);
    }
    sqlite3_finalize(select);
    std::sort(rows.begin(), rows.end());
    dump.insert(dump.end(), rows.begin(), rows.end());
  }
  sqlite3_close(db);
  return dump;
}

// `from` with its nodes in reverse order of their ids, as a hand-written file may have them.
void writeUnsorted(const std::string& from, const std::string& to) {
  const osmium::memory::Buffer read = osmium::io::read_file(from);
  osmium::memory::Buffer out{1024, osmium::memory::Buffer::auto_grow::yes};
  std::vector<const osmium::Node*> nodes;
  for (const osmium::Node& node : read.select<osmium::Node>()) nodes.push_back(&node);
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) out.add_item(**node);
  for (const osmium::OSMObject& object : read.select<osmium::OSMObject>()) {
    if (object.type() != osmium::item_type::node) out.add_item(object);
  }
  out.commit();
  osmium::io::Writer writer{to};
  writer(std::move(out));
  writer.close();
}

class BuildBudget : public ::testing::Test {
 protected:
  // Builds `extract` alone into the index under `memory`, telling `atPass` each pass begun;
  // returns the phases seen.
  std::set<std::string> build(const std::string& extract, std::size_t memory, FileSeam& seam,
                              const std::function<void(int)>& atPass = {}) {
    std::set<std::string> phases;
    buildIndex(index_, {extract}, seam, memory,
               [&](const std::string&, int pass, const char* phase, std::uint64_t objects) {
                 if (objects == 0 && atPass) atPass(pass);
                 phases.insert(phase);
               });
    return phases;
  }

  // Whether a temporary file of a build is left.
  bool leftOver() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".building") != std::string::npos) return true;
    }
    return false;
  }

  testing::ScratchDirectory scratch_{"budget"};
  const fs::path& dir_ = scratch_.path();
  const std::string index_ = (dir_ / "addresses.db").string();
};

TEST_F(BuildBudget, ChunksOfNodeLocationsGiveTheRowsOfOneBuildInMemory) {
  const std::string fixtures = PELSUND_FIXTURES;
  const std::string unsorted = (dir_ / "unsorted_boundaries.osm").string();
  writeUnsorted(fixtures + "/boundaries.osm", unsorted);
  // A few bytes leave room for a handful of nodes a chunk; the real extract has tens of
  // thousands, and areas whose ways span chunks.
  const struct {
    std::string extract;
    std::size_t memory;
  } cases[] = {
      {fixtures + "/two_villages.osm", 64},
      {fixtures + "/boundaries.osm", 64},
      {fixtures + "/huge_ids.osm", 64},
      {unsorted, 64},
      {std::string(PELSUND_EXAMPLES) + "/liechtenstein.osm.pbf", 256 << 10},
  };
  for (const auto& c : cases) {
    FileSeam seam;
    fs::remove(index_);
    const std::set<std::string> whole = build(c.extract, unbounded, seam);
    EXPECT_TRUE(whole.count("nodes and ways")) << c.extract;
    const std::vector<std::string> expected = rowsOf(index_);
    fs::remove(index_);
    const std::set<std::string> chunked = build(c.extract, c.memory, seam);
    const bool several = std::any_of(chunked.begin(), chunked.end(), [](const std::string& p) {
      return p.find("part 2 of") != std::string::npos;
    });
    EXPECT_TRUE(several) << c.extract;
    EXPECT_EQ(rowsOf(index_), expected) << c.extract;
    EXPECT_FALSE(leftOver()) << c.extract;
  }
}

// Once armed, fails every write as a full disk does, or every read.
class FaultySeam : public FileSeam {
 public:
  bool reads = false;
  bool armed = false;
  bool mayWrite(std::size_t) override { return reads || !armed; }
  bool mayRead(std::size_t) override { return !reads || !armed; }
};

TEST_F(BuildBudget, AFaultWhileSpillingFailsTheBuildAndLeavesTheOldIndex) {
  const std::string extract = std::string(PELSUND_FIXTURES) + "/boundaries.osm";
  FileSeam seam;
  build(extract, unbounded, seam);
  std::ifstream in(index_, std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(in), {});
  for (const bool reading : {false, true}) {
    FaultySeam faulty;
    faulty.reads = reading;
    try {
      // The index is written only after the extract is read: from the ways on, every read and
      // write is a spill file's.
      build(extract, 64, faulty, [&](int pass) { faulty.armed = faulty.armed || pass == 2; });
      ADD_FAILURE() << "no failure";
    } catch (const DataError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(reading ? "cannot read " : "cannot write ", 0), 0u) << message;
      EXPECT_NE(message.find(index_ + ".building-"), std::string::npos) << message;
      EXPECT_NE(message.find(reading ? "Input/output error" : "No space left"), std::string::npos)
          << message;
    }
    std::ifstream after(index_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
    EXPECT_FALSE(leftOver());
  }
}

}  // namespace
}  // namespace pelsund
