// The spill of the builder's records: the order they come back in, in memory and merged from
// runs on disk, and that a scratch file's faults end the build.
#include "builder/record_spill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data_error.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

struct Record {
  std::uint32_t key;
  std::uint32_t seq;  // the order added, which tells records of one key apart
};
struct ByKey {
  bool operator()(const Record& a, const Record& b) const {
    return a.key != b.key ? a.key < b.key : a.seq < b.seq;
  }
};

class Faults : public FileSeam {
 public:
  bool writes = true;
  bool reads = true;
  bool mayWrite(std::size_t) override { return writes; }
  bool mayRead(std::size_t) override { return reads; }
};

std::string failureOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const DataError& error) {
    return error.what();
  }
  return "no failure";
}

std::vector<Record> added(const std::vector<std::uint32_t>& keys) {
  std::vector<Record> records;
  for (const std::uint32_t key : keys) {
    records.push_back({key, static_cast<std::uint32_t>(records.size())});
  }
  return records;
}

TEST(RecordSpill, GivesTheRecordsBackInOrderFromMemoryAndFromRuns) {
  const testing::ScratchDirectory dir("spill");
  const struct {
    const char* name;
    std::vector<std::uint32_t> keys;
    std::size_t held;  // records held in memory at once
    std::size_t runs;
  } cases[] = {
      {"none", {}, 4, 0},
      {"in memory", {5, 3, 9, 3, 1}, 8, 0},
      {"one full run", {5, 3, 9, 1}, 4, 0},
      {"runs and a rest", {7, 2, 9, 4, 4, 1, 8, 3, 6, 5, 0}, 3, 4},
      {"one a run", {3, 1, 2}, 1, 3},
      {"equal keys across runs", {2, 1, 2, 1, 2, 1, 2, 1, 2}, 2, 5},
      {"sorted already", {1, 2, 3, 4, 5, 6}, 2, 3},
      {"reversed", {6, 5, 4, 3, 2, 1}, 2, 3},
  };
  for (const auto& c : cases) {
    Faults seam;
    RecordSpill<Record, ByKey> spill(c.held * sizeof(Record), (dir.path() / c.name).string(),
                                     &seam);
    const std::vector<Record> records = added(c.keys);
    for (const Record& r : records) spill.add(r);
    std::vector<Record> expected = records;
    std::sort(expected.begin(), expected.end(), ByKey{});
    std::vector<Record> got;
    while (const Record* r = spill.next()) got.push_back(*r);
    EXPECT_EQ(spill.runs(), c.runs) << c.name;
    ASSERT_EQ(got.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key, expected[i].key) << c.name << " at " << i;
      EXPECT_EQ(got[i].seq, expected[i].seq) << c.name << " at " << i;
    }
    EXPECT_EQ(spill.next(), nullptr) << c.name;
    // The scratch file is gone from the directory from the start.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.name;
  }
}

TEST(RecordSpill, AFailedWriteOrReadOfTheScratchFileIsADataError) {
  const testing::ScratchDirectory dir("spill-faults");
  const std::string path = (dir.path() / "index.db.building-1.test").string();
  Faults full;
  full.writes = false;
  RecordSpill<Record, ByKey> spill(sizeof(Record), path, &full);
  spill.add({1, 0});
  EXPECT_EQ(failureOf([&] { spill.add({2, 1}); }).rfind("cannot write " + path, 0), 0);

  Faults unreadable;
  RecordSpill<Record, ByKey> runs(sizeof(Record), path, &unreadable);
  runs.add({1, 0});
  runs.add({2, 1});
  unreadable.reads = false;
  EXPECT_EQ(failureOf([&] { runs.next(); }).rfind("cannot read " + path, 0), 0);
}

}  // namespace
}  // namespace pelsund
