// Whole runs of the real binary whose files are shared: two of its file names that are one
// file, a second run in the same directory, an output removed while the run writes it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "faults/three_records.h"

namespace tarvek::testsupport {
namespace {

using namespace std::chrono_literals;

// The six names are paired with one another below; the lock file tarvek.lck is left out, as it has
// a test of its own.
const std::vector<std::string> runNames = {"tarvek.ein", "tarvek.poi", "tarvek.out",
                                           "tarvek.bl",  "tarvek.non", "PELSUND.SNG"};

/// Waits until `done` holds, for at most ten seconds.
template <typename Condition>
bool waitFor(Condition done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  // Running out of time is only reported: the callers wrap the wait in ASSERT_TRUE, so a run that
  // never gets that far ends the test instead of hanging it.
  return false;
}

TEST(SharedFiles, TwoNamesOfTheRunThatAreOneFileAreRefusedUntouched) {
  struct Case {
    std::string target;
    std::string alias;
    bool hardLink;
  };
  std::vector<Case> cases;
  for (const std::string& target : runNames) {
    for (const std::string& alias : runNames) {
      if (alias == target) continue;
      cases.push_back({target, alias, false});
      // A symbolic link has a direction, so both orders of a pair are tried; a hard link makes two
      // equal names, so the string comparison keeps one order. Six names give 30 symbolic and 15
      // hard link cases.
      if (alias > target) cases.push_back({target, alias, true});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias + (c.hardLink ? " hard link to " : " symbolic link to ") + c.target);
    TarvekRun run;
    run.writeFile("tarvek.ein", threeRecords);
    if (c.target != "tarvek.ein") run.writeFile(c.target, "an earlier run's file\r\n");
    // The dossier written above holds this name already, and creating a link over an existing name
    // throws. The run then finds the target's bytes under tarvek.ein.
    if (c.alias == "tarvek.ein") std::filesystem::remove(run.workDir() / c.alias);
    if (c.hardLink) {
      std::filesystem::create_hard_link(run.workDir() / c.target, run.workDir() / c.alias);
    } else {
      // The relative target is resolved from the directory of the link, so it means the
      // neighbouring file in the work directory.
      std::filesystem::create_symlink(c.target, run.workDir() / c.alias);
    }
    const DirectoryState before = directoryState(run.workDir());

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 55);
    // The literal is split after \x94 because a hex escape takes in every hex digit that follows,
    // and the f's of "ffnet" are such digits.
    EXPECT_EQ(result.out, bannerBytes + reportBytes("Datei bereits ge\x94"
                                                    "ffnet",
                                                    "0000"));
    // With just one line of diagnostics, the searches below prove that both names stand in the
    // same message.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(" are one file"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.target), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.alias), std::string::npos) << result.err;
    EXPECT_EQ(directoryState(run.workDir()), before);
    EXPECT_TRUE(run.geocoderCalls().empty());
  }
}

TEST(SharedFiles, ASecondRunInTheDirectoryIsRefusedNamingTheFirst) {
  TarvekRun run;
  run.writeFile("tarvek.ein", threeRecords);
  run.answer(acceptedAddress, acceptedAnswer);
  // The sleep holds the first run inside its first geocoder call, so that the second run overlaps
  // it.
  run.behaviourOfCall(1, "sleep 1");
  const auto first = run.start({"Adresse", "Name"});
  ASSERT_TRUE(waitFor([&] { return run.geocoderCallsBegun() == 1; }));
  EXPECT_EQ(run.readFile("tarvek.lck"), std::to_string(first->pid()) + "\n");
  DirectoryState during = directoryState(run.workDir());

  const ProcessResult second = run.run({"Adresse", "Name"});
  EXPECT_EQ(second.exitStatus, 70);
  EXPECT_EQ(second.out, bannerBytes + reportBytes("Zugriff nicht gestattet", "0000"));
  EXPECT_EQ(second.err, "tarvek: tarvek.lck: another run (process " + std::to_string(first->pid()) +
                            ") is working in this directory; two runs would share the "
                            "geocoder's answer file: wait for it to end\n");
  // The first run may have gone on meanwhile: only its own files changed.
  during.erase("PELSUND.SNG");
  DirectoryState after = directoryState(run.workDir());
  after.erase("PELSUND.SNG");
  // The first run's small outputs reach the disk only at its final close, so they compare equal
  // while it is still held up.
  EXPECT_EQ(after, during);
  EXPECT_EQ(run.geocoderCalls().size(), 1u);

  // The refused run must not cost the first one anything: it still ends in the state of an
  // undisturbed run.
  EXPECT_EQ(first->wait().exitStatus, 0);
  EXPECT_EQ(directoryState(run.workDir()), completeState());
}

TEST(SharedFiles, TheLockDiesWithAKilledRun) {
  TarvekRun run;
  run.writeFile("tarvek.ein", threeRecords);
  run.answer(acceptedAddress, acceptedAnswer);
  run.behaviourOfCall(1, "sleep 5");
  const auto killed = run.start({"Adresse", "Name"});
  ASSERT_TRUE(waitFor([&] { return run.geocoderCallsBegun() == 1; }));
  // SIGKILL cannot be caught, so the run gets no chance to remove its lock file. The file stays
  // behind, and the next run must succeed in spite of it.
  killed->signalGroup(SIGKILL);
  killed->wait();
  ASSERT_TRUE(run.exists("tarvek.lck"));

  run.behaviourOfCall(2, "");
  EXPECT_EQ(run.run({"Adresse", "Name"}).exitStatus, 0);
  EXPECT_FALSE(run.exists("tarvek.lck"));
}

TEST(SharedFiles, ALockFileThatIsALinkIsNeitherWrittenNorRemoved) {
  for (const bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "hard link" : "symbolic link");
    TarvekRun run;
    run.writeFile("tarvek.ein", threeRecords);
    run.writeFile("other", "someone's file\n");
    // Both kinds are needed: a symbolic link shows as a link, while a hard link looks like a
    // regular file and differs only in its link count.
    if (hardLink) {
      std::filesystem::create_hard_link(run.workDir() / "other", run.workDir() / "tarvek.lck");
    } else {
      std::filesystem::create_symlink("other", run.workDir() / "tarvek.lck");
    }
    const DirectoryState before = directoryState(run.workDir());

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 75);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the reason that ends the message is left open.
    EXPECT_EQ(result.err.rfind("tarvek: tarvek.lck: cannot lock the directory for the run: ", 0),
              0u)
        << result.err;
    EXPECT_EQ(directoryState(run.workDir()), before);
  }
}

TEST(SharedFiles, AnOutputRemovedWhileTheRunWritesItFailsTheRun) {
  for (const std::string name : {"tarvek.out", "tarvek.poi", "tarvek.bl", "tarvek.non"}) {
    SCOPED_TRACE(name);
    TarvekRun run;
    run.writeFile("tarvek.ein", threeRecords);
    run.answer(acceptedAddress, acceptedAnswer);
    // Ring 3 has a stored position and is not asked, so the second call belongs to the third
    // record, when all outputs are open. Writing to a removed but open file still succeeds, which
    // is why all three marks appear before the report.
    run.behaviourOfCall(2, "remove " + name);

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 53);
    EXPECT_EQ(result.out, settingsBytes + "+o-" + reportBytes("Datei nicht gefunden", "000D"));
    EXPECT_EQ(result.err, "tarvek: " + name +
                              ": removed while the run wrote it: what the run wrote there is "
                              "lost\n");
    DirectoryState expected = completeState();
    // Only the removed file is missing; the other outputs are still completed.
    expected.erase(name);
    EXPECT_EQ(directoryState(run.workDir()), expected);
  }
}

}  // namespace
}  // namespace tarvek::testsupport
