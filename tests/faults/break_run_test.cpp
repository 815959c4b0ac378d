// Whole runs of the real binary stopped by SIGTERM or SIGINT in the middle: the break notice,
// exit status 130, and every file closed with all that was written up to the record at hand.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "faults/three_records.h"
#include "support/pty_session.h"

namespace tarvek::testsupport {
namespace {

using namespace std::chrono_literals;

/// Waits until `done` holds, for at most ten seconds.
template <typename Condition>
bool waitFor(Condition done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

std::string records(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Adresse: A" + std::to_string(i) + "\n--\n";
  return text;
}

// A break signal to Tarvek alone is passed on to the geocoder, which is killed when it does not
// end: one that hung kept the run going after SIGTERM, SIGINT or SIGHUP.
TEST(Break, WhileTheGeocoderRunsEndsTheRunBeforeThatRecordsAnswerIsTaken) {
  struct Case {
    const char* what;
    bool toGroup;  // the terminal's Ctrl-C reaches the geocoder as well
    int signalNumber;
    const char* geocoder;
  };
  const Case cases[] = {{"SIGTERM to Tarvek", false, SIGTERM, "sleep 2"},
                        {"SIGINT to the process group", true, SIGINT, "sleep 2"},
                        {"SIGTERM to Tarvek, the geocoder hanging", false, SIGTERM, "hang 30"},
                        {"SIGINT to Tarvek, the geocoder hanging", false, SIGINT, "hang 30"},
                        {"SIGHUP to Tarvek, the geocoder hanging", false, SIGHUP, "hang 30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarvekRun run;
    run.writeFile("tarvek.ein", crlf("--\n" + records(5)));
    for (int i = 1; i <= 5; ++i) run.answer("A" + std::to_string(i), "200,8,1.5,2.5");
    run.behaviourOfCall(3, c.geocoder);

    const auto tarvek = run.start({"Adresse"});
    ASSERT_TRUE(waitFor([&] { return run.geocoderCallsBegun() == 3; }));
    const auto signalled = std::chrono::steady_clock::now();
    c.toGroup ? tarvek->signalGroup(c.signalNumber) : tarvek->signal(c.signalNumber);
    // The output pipes close only once the geocoder has ended too.
    const ProcessResult result = tarvek->wait();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);

    EXPECT_EQ(result.exitStatus, 130);
    EXPECT_EQ(result.out,
              bannerBytes + "Code: adresse (Char's 7)\r\nName:  (Char's 0)\r\n++*Unterbrochen*");
    EXPECT_EQ(result.err, incompleteCopyLine(7));
    const std::string accepted = "GeoGenauigkeit: 8\nGeoBreite: 1.5\nGeoLaenge: 2.5\n";
    const DirectoryState expected = {
        {"tarvek.ein", crlf("--\n" + records(5) + "\n")},
        {"tarvek.out", crlf("--\nAdresse: A1\n" + accepted + "Geoadresse: A1\n--\nAdresse: A2\n" +
                            accepted + "Geoadresse: A2\n--\nAdresse: A3\n")},
        {"tarvek.poi", crlf("2.50,1.50,\"A1\"\n2.50,1.50,\"A2\"\n")},
        {"tarvek.bl", crlf("#BL 1.5 2.5 \n#BL 1.5 2.5 \n")},
        {"tarvek.non", failureHeaderBytes},
    };
    EXPECT_EQ(directoryState(run.workDir()), expected);
    EXPECT_EQ(run.geocoderCalls().size(), 3u);
  }
}

// Ctrl-C on the terminal reaches Tarvek, whose group the terminal's is, and Tarvek passes it on
// to the geocoder in its group of its own: one that ends by it, and one that hangs.
TEST(Break, CtrlCOnTheTerminalEndsAGeocoderCallAndTheRun) {
  for (const char* geocoder : {"sleep 30", "hang 30"}) {
    SCOPED_TRACE(geocoder);
    TarvekRun run;
    run.writeFile("tarvek.ein", crlf("--\n" + records(2)));
    run.behaviour(geocoder);
    PtySession::EnvironmentChanges environment;
    for (const std::string& entry : run.environment()) {
      environment[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    }
    PtySession session({TARVEK_BINARY, "Adresse"}, environment, run.workDir().string());
    ASSERT_TRUE(waitFor([&] { return run.geocoderCallsBegun() == 1; }));
    const auto typed = std::chrono::steady_clock::now();
    session.sendKeys("\x03");
    ASSERT_TRUE(session.waitForOutput("*Unterbrochen*", 10s)) << session.output();
    EXPECT_LT(std::chrono::steady_clock::now() - typed, 5s);
    // The key prompt that follows discards keys typed during its pause: type until one counts.
    std::optional<int> status;
    for (int attempt = 0; attempt < 50 && !status; ++attempt) {
      session.sendKeys("x");
      status = session.waitForExit(200ms);
    }
    EXPECT_EQ(status, 130) << session.output();
    EXPECT_EQ(run.geocoderCalls().size(), 1u);
    EXPECT_FALSE(run.exists("PELSUND.SNG"));
  }
}

TEST(Break, InTheMiddleOfALongRunLeavesACopyCompleteUpToTheRecordAtHand) {
  // Records settled from their stored position: no child runs, so the signal meets Tarvek at
  // whatever step it is at. The copy's length then is no multiple of a block: the last,
  // partly filled block reached the file at the close.
  const std::string record = "Adresse: A\r\nGeoadresse: A\r\n";
  const std::string separator = "--\r\n";
  std::string dossier = separator;
  for (int i = 0; i < 300000; ++i) dossier += record + separator;
  const std::string fullCopy = dossier + separator;

  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    TarvekRun run;
    run.writeFile("tarvek.ein", dossier);
    const auto tarvek = run.start({"Adresse"});
    ASSERT_TRUE(waitFor([&] {
      return run.exists("tarvek.out") &&
             std::filesystem::file_size(run.workDir() / "tarvek.out") > 0;
    }));
    tarvek->signal(signalNumber);
    const ProcessResult result = tarvek->wait();

    EXPECT_EQ(result.exitStatus, 130);
    const std::string head = bannerBytes + "Code: adresse (Char's 7)\r\nName:  (Char's 0)\r\n";
    ASSERT_TRUE(result.out.starts_with(head)) << result.out.substr(0, 400);
    ASSERT_TRUE(result.out.ends_with("*Unterbrochen*"))
        << result.out.substr(result.out.size() - 200);
    std::string marks = result.out.substr(head.size(), result.out.size() - head.size() - 14);
    std::erase(marks, '\r');
    std::erase(marks, '\n');
    const std::size_t shown = marks.size();
    ASSERT_GT(shown, 0u);
    ASSERT_LT(shown, 300000u) << "the run ended before the signal came";
    EXPECT_EQ(marks, std::string(shown, 'o'));

    // The copy holds whole lines: at least every record up to the last mark shown, at most the
    // record after it as well.
    const std::string copy = run.readFile("tarvek.out");
    EXPECT_TRUE(fullCopy.starts_with(copy));
    EXPECT_TRUE(copy.ends_with("\r\n"));
    const std::size_t least =
        separator.size() + shown * record.size() + (shown - 1) * separator.size();
    EXPECT_GE(copy.size(), least);
    EXPECT_LE(copy.size(), least + separator.size() + record.size());
    EXPECT_EQ(run.readFile("tarvek.ein"), dossier + "\r\n");
    EXPECT_EQ(run.readFile("tarvek.poi"), "");
    EXPECT_EQ(run.readFile("tarvek.bl"), "");
    EXPECT_EQ(run.readFile("tarvek.non"), failureHeaderBytes);
    EXPECT_FALSE(run.exists("PELSUND.SNG"));
  }
}

}  // namespace
}  // namespace tarvek::testsupport
