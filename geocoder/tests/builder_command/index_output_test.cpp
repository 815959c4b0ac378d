// Where "pelsund index" writes: one build of an index at a time, and no link planted by another
// user followed.
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <set>

#include "support/program_runner.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

const std::string fixtures = PELSUND_FIXTURES;

std::set<std::string> extractsIn(const fs::path& index) {
  std::set<std::string> names;
  sqlite3* db = nullptr;
  sqlite3_open_v2(index.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM extracts", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    names.emplace(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return names;
}

class IndexOutput : public PelsundProgram {
 protected:
  // Starts "pelsund index --output OUTPUT EXTRACT" with its standard error to `errors`.
  pid_t start(const std::string& output, const std::string& extract, const fs::path& errors) {
    const pid_t child = fork();
    if (child == 0) {
      if (!freopen(errors.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(127);
      execl(PELSUND_BINARY, PELSUND_BINARY, "index", "--output", output.c_str(), extract.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }
  static int exitOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Two builds into one index at once: each either holds its rows in the index at the end or is
// refused with one line, never both lost and successful. Raced many times, as it happens in
// some runs only.
TEST_F(IndexOutput, TwoBuildsOfOneIndexNeverLoseRows) {
  const std::string extracts[] = {fixtures + "/two_villages.osm", fixtures + "/one_more_town.osm"};
  const fs::path errors[] = {dir_ / "first.txt", dir_ / "second.txt"};
  int refused = 0;
  for (int round = 0; round < 20; ++round) {
    const std::string index = (dir_ / ("round-" + std::to_string(round) + ".db")).string();
    const pid_t first = start(index, extracts[0], errors[0]);
    const pid_t second = start(index, extracts[1], errors[1]);
    const int statuses[] = {exitOf(first), exitOf(second)};
    const std::set<std::string> held = extractsIn(index);
    for (int build = 0; build < 2; ++build) {
      const std::string said = contents(errors[build]);
      const std::string name = fs::path(extracts[build]).filename().string();
      if (statuses[build] == 0) {
        EXPECT_EQ(said, "") << round;
        EXPECT_EQ(held.count(name), 1u) << "round " << round << ": " << name << " lost";
        continue;
      }
      ++refused;
      EXPECT_EQ(statuses[build], 1) << said;
      EXPECT_EQ(said.rfind("pelsund: index: " + index + " is being built by process ", 0), 0u)
          << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_LT(statuses[0] + statuses[1], 2) << "round " << round << ": both refused";
    EXPECT_FALSE(fs::exists(index + ".lock")) << round;
  }
  // The lock was contended in some rounds at least, or the test showed nothing.
  EXPECT_GT(refused, 0);
}

// A link at the output in a sticky folder that anyone may write to, as /tmp, is followed only
// when it belongs to the caller or the folder's owner. Otherwise a user could have a build
// that root runs write wherever the link points.
TEST_F(IndexOutput, FollowsNoLinkThatAnotherUserPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  fs::create_directory(dir_ / "shared");
  fs::create_directory(dir_ / "private");
  ASSERT_EQ(chmod((dir_ / "shared").c_str(), 01777), 0);
  const struct {
    const char* folder;
    bool planted;  // the link belongs to nobody, not to the caller
    bool followed;
  } cases[] = {{"shared", true, false}, {"shared", false, true}, {"private", true, true}};
  for (const auto& c : cases) {
    const fs::path link = dir_ / c.folder / "addresses.db";
    const fs::path target = dir_ / "target.db";
    fs::remove(link);
    fs::remove(target);
    fs::create_symlink(target, link);
    if (c.planted) {
      ASSERT_EQ(lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const Outcome outcome =
        run({"index", "--output", link.string(), fixtures + "/two_villages.osm"});
    const std::string label = std::string(c.folder) + (c.planted ? ", planted" : ", own");
    EXPECT_EQ(fs::exists(target), c.followed) << label;
    EXPECT_EQ(outcome.exitStatus, c.followed ? 0 : 1) << label << ": " << outcome.errors;
    if (!c.followed) {
      EXPECT_EQ(outcome.errors, "pelsund: index: will not follow the link " + link.string() +
                                    ": it belongs to user " + std::to_string(nobody->pw_uid) +
                                    " in a folder that anyone may write to, and may point "
                                    "anywhere\n");
    }
  }
}

}  // namespace
}  // namespace pelsund
