// Whole runs of the real binary on a real full disk: a small tmpfs mounted for the test and
// filled so that the disk runs out at one chosen file. Mounting needs root (as in CI); where
// it is not allowed the test is skipped, and the seam tests show the same ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "faults/three_records.h"

namespace tarvek::testsupport {
namespace {

constexpr std::size_t page = 4096;

/// A tmpfs mounted on a directory for as long as the object lives.
class MountedTmpfs {
 public:
  explicit MountedTmpfs(const std::filesystem::path& on) : on_(on) {
    if (::mount("tarvek-test", on.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
      error_ = errno;
    }
  }
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;
  ~MountedTmpfs() {
    if (error_ == 0) ::umount2(on_.c_str(), MNT_DETACH);
  }

  /// 0 when mounted, else why not.
  int error() const { return error_; }

 private:
  std::filesystem::path on_;
  int error_ = 0;
};

/// Fills the disk of `directory` with the file "filler" until just `pages` pages are free.
void leaveFreePages(const std::filesystem::path& directory, std::size_t pages) {
  const int fd = ::open((directory / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(page, 'f');
  off_t size = 0;
  for (;;) {
    const ssize_t put = ::write(fd, block.data(), block.size());
    if (put <= 0) break;
    size += put;
  }
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(pages * page)), 0);
  ::close(fd);
}

/// The directory after the run, without the filler.
DirectoryState stateAfter(const TarvekRun& run) {
  DirectoryState state = directoryState(run.workDir());
  state.erase("filler");
  return state;
}

#define MOUNT_OR_SKIP(run, tmpfs)                                                           \
  MountedTmpfs tmpfs((run).workDir());                                                      \
  if ((tmpfs).error() != 0) {                                                               \
    GTEST_SKIP() << "a real full disk needs a tmpfs mounted for the test, and mounting is " \
                    "not allowed here ("                                                    \
                 << std::strerror((tmpfs).error())                                          \
                 << "); the seam tests show a full disk all the same";                      \
  }

TEST(RealFullDisk, OnTheAppendedLineEndLeavesTheDossierAsItWas) {
  TarvekRun run;
  MOUNT_OR_SKIP(run, tmpfs);
  // A dossier that fills its last page exactly: the line end needs a page of its own.
  const std::string dossier = "--\r\nNotiz: " + std::string(page - 17, 'n') + "\r\n--\r\n";
  ASSERT_EQ(dossier.size(), page);
  run.writeFile("tarvek.ein", dossier);
  leaveFreePages(run.workDir(), 0);

  const ProcessResult result = run.run({"Adresse", "Name"});
  EXPECT_EQ(result.exitStatus, 61);
  EXPECT_EQ(result.out, settingsBytes + reportBytes("Diskette/Festplatte voll", "0000"));
  EXPECT_EQ(result.err, "tarvek: tarvek.ein: cannot write: No space left on device\n");
  EXPECT_EQ(stateAfter(run), (DirectoryState{{"tarvek.ein", dossier}}));
}

TEST(RealFullDisk, OnEachOutputFileInTurnLosesThatFileAndAllClosedAfterIt) {
  // The run's lock file takes one page for its process id and the answer file one while the
  // records are settled; the output files, each under a page, reach the disk at the final
  // close in this order.
  const std::vector<std::string> closeOrder = {"tarvek.out", "tarvek.bl", "tarvek.poi",
                                               "tarvek.non"};
  for (std::size_t full = 0; full < closeOrder.size(); ++full) {
    SCOPED_TRACE(closeOrder[full]);
    TarvekRun run;
    MOUNT_OR_SKIP(run, tmpfs);
    run.writeFile("tarvek.ein", threeRecords);
    run.answer(acceptedAddress, acceptedAnswer);
    leaveFreePages(run.workDir(), 2 + full);

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 61);
    EXPECT_EQ(result.out, settingsBytes + "+o-" + reportBytes("Diskette/Festplatte voll", "000D"));
    EXPECT_EQ(result.err, "tarvek: " + closeOrder[full] +
                              ": cannot write: No space left on device\n" +
                              (full == 0 ? unwrittenCopyLine : ""));
    DirectoryState expected = completeState();
    for (std::size_t lost = full; lost < closeOrder.size(); ++lost) expected[closeOrder[lost]] = "";
    EXPECT_EQ(stateAfter(run), expected);
  }
}

}  // namespace
}  // namespace tarvek::testsupport
