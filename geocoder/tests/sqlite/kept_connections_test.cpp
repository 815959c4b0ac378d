#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "sqlite/sqlite.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

void makeDatabase(const fs::path& path, const std::string& value) {
  Database db(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  db.execute("CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('" + value + "')");
}

std::string valueIn(Database& db) {
  Statement& read = db.cached("SELECT v FROM t");
  StatementRun run(read);
  return run->step() ? run->text(0) : "(none)";
}

// Turned on for the rest of this test's process, as the service does at its start.
TEST(KeptConnections, AreTakenOverOnlyWhileThePathNamesTheFileTheyRead) {
  testing::ScratchDirectory scratch("kept");
  const fs::path path = scratch.path() / "index.db";
  makeDatabase(path, "first");
  keepImmutableConnections();

  sqlite3* kept = nullptr;
  {
    auto db = Database::openImmutable(path.string());
    EXPECT_EQ(valueIn(*db), "first");
    kept = db->handle();
  }
  {
    // The same file: the same connection, its statement still prepared.
    auto db = Database::openImmutable(path.string());
    EXPECT_EQ(db->handle(), kept);
    EXPECT_EQ(valueIn(*db), "first");
  }
  // Replaced by a rename, as an index is: read anew.
  makeDatabase(scratch.path() / "new.db", "second");
  fs::rename(scratch.path() / "new.db", path);
  {
    auto db = Database::openImmutable(path.string());
    EXPECT_EQ(valueIn(*db), "second");
  }
  // Two open at once are two connections.
  auto one = Database::openImmutable(path.string());
  auto two = Database::openImmutable(path.string());
  EXPECT_NE(one->handle(), two->handle());
}

}  // namespace
}  // namespace pelsund
