// The user's cache files: private to the user, and never a FIFO or a device opened for one.
#include "disk/private_files.h"
#include "scratch_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cache/derived_database.h"
#include "data_error.h"
#include "online/answer_cache.h"
#include "online/answer_store.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

std::vector<SourceFile> buildNothing(Database& db) {
  db.execute("CREATE TABLE t(x)");
  return {};
}

TEST(PrivateFilesTest, CacheDirectoriesAndFilesAreTheUsersAlone) {
  testing::ScratchDirectory scratch{"private"};
  const mode_t before = umask(022);
  // One made readable to all by an earlier version.
  fs::create_directories(scratch.path() / "old");
  std::ofstream(scratch.path() / "old" / "answers.db");
  fs::permissions(scratch.path() / "old" / "answers.db", fs::perms(0644));
  { AnswerStore((scratch.path() / "old" / "answers.db").string()); }
  {
    AnswerStore store((scratch.path() / "cache" / "pelsund" / "answers.db").string());
    store.store("s", "a", foundAt(1, 2, 6), WallClock::now());
    store.stats({}, WallClock::now());  // writes, so the journal files exist
    openDerived((scratch.path() / "towns").string(), "towns.db", "r", buildNothing);
  }
  umask(before);
  for (const char* directory : {"cache", "cache/pelsund", "towns"}) {
    EXPECT_EQ(modeOf(scratch.path() / directory), 0700u) << directory;
  }
  for (const char* file : {"cache/pelsund/answers.db", "towns/towns.db", "old/answers.db"}) {
    EXPECT_EQ(modeOf(scratch.path() / file), 0600u) << file;
  }
  for (const auto& entry : fs::directory_iterator(scratch.path() / "cache" / "pelsund")) {
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
  }
}

TEST(PrivateFilesTest, AFifoOrADeviceWhereACacheFileBelongsIsRefused) {
  testing::ScratchDirectory scratch{"special"};
  const fs::path fifo = scratch.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = scratch.path() / "device";
  fs::create_symlink("/dev/zero", device);
  for (const fs::path& special : {fifo, device}) {
    EXPECT_THROW(AnswerStore(special.string()), DataError) << special;
    EXPECT_THROW(
        openDerived(scratch.path().string(), special.filename().string(), "r", buildNothing),
        DataError)
        << special;
  }
}

// A link or a second name of another file where a private file is to be made (planted in a
// folder anyone may write to) is refused, its target left as it was.
TEST(PrivateFilesTest, APrivateFileIsNeverMadeThroughALinkOrASecondName) {
  testing::ScratchDirectory scratch{"planted"};
  const fs::path target = scratch.path() / "someone's";
  std::ofstream(target) << "kept";
  fs::permissions(target, fs::perms(0644));
  fs::create_symlink(target, scratch.path() / "link");
  fs::create_hard_link(target, scratch.path() / "second");
  for (const char* name : {"link", "second"}) {
    EXPECT_FALSE(createPrivateFile((scratch.path() / name).string())) << name;
    EXPECT_EQ(modeOf(target), 0644u) << name;
  }
  std::ofstream(scratch.path() / "own");
  fs::permissions(scratch.path() / "own", fs::perms(0644));
  EXPECT_TRUE(createPrivateFile((scratch.path() / "own").string()));
  EXPECT_EQ(modeOf(scratch.path() / "own"), 0600u);
}

// Whether another process finds the file at `path` locked for reading where SQLite marks a
// connection that has it open.
bool heldOpenForOthers(const fs::path& path) {
  const pid_t child = fork();
  if (child == 0) {
    const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000002;  // the shared bytes, after the pending and reserved ones
    probe.l_len = 510;
    _exit(file >= 0 && fcntl(file, F_GETLK, &probe) == 0 && probe.l_type == F_RDLCK ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The answer store and the rate limit each open the answer cache in one process: the second
// open must leave the first connection's locks, or another process that closes its own takes
// the file for unused and removes its write-ahead log, and what this one writes is lost.
TEST(PrivateFilesTest, OpeningACacheFileAgainKeepsTheLocksOfItsOpenConnection) {
  testing::ScratchDirectory scratch{"private"};
  const fs::path path = scratch.path() / "answers.db";
  const auto first = openAnswerCache(path.string());
  first->execute("CREATE TABLE t(x); INSERT INTO t VALUES (1)");
  ASSERT_TRUE(heldOpenForOthers(path));
  const auto second = openAnswerCache(path.string());
  EXPECT_TRUE(heldOpenForOthers(path));
}

}  // namespace
}  // namespace pelsund
