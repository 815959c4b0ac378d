/*
 * Lays out a scratch directory and runs the binary in its "work" part, with the fake geocoder
 * steered and observed through files in "fake". Answers and behaviours are written there before or
 * during a run, and the call log and counter are read back from it. environment() connects the two
 * sides: it puts "bin" first on PATH and passes the path of "fake" in a variable.
 */
#include "support/tarvek_run.h"

#include <filesystem>
#include <fstream>

namespace tarvek::testsupport {

namespace fs = std::filesystem;

// root_ is declared before workDir_ and therefore exists already when its path is asked for here.
TarvekRun::TarvekRun() : workDir_(root_.pathOf("work")) {
  fs::create_directory(workDir_);
  fs::create_directory(root_.pathOf("bin"));
  fs::create_directory(root_.pathOf("fake"));
  // A link is enough for the lookup on PATH, and removeGeocoder() can delete it without touching
  // the binary itself.
  fs::create_symlink(FAKE_PELSUND_BINARY, root_.pathOf("bin/pelsund"));
}

void TarvekRun::answer(std::string_view address, std::string_view answerLine) {
  // writeFile replaces the whole file, so answers_ collects the lines of all calls so far; a
  // second answer for an address is added behind the first, not put in its place.
  answers_.append(address).append("\t").append(answerLine).append("\n");
  root_.writeFile("fake/answers.tsv", answers_);
}

void TarvekRun::answerCall(int call, std::string_view bytes) const {
  root_.writeFile("fake/answer." + std::to_string(call), bytes);
}

void TarvekRun::behaviour(std::string_view what) const { root_.writeFile("fake/behaviour", what); }

void TarvekRun::behaviourOfCall(int call, std::string_view what) const {
  root_.writeFile("fake/behaviour." + std::to_string(call), what);
}

std::vector<std::vector<std::string>> TarvekRun::geocoderCalls() const {
  std::vector<std::vector<std::string>> calls;
  // Without a log there was no call to record, so the list is empty and readFile does not fail the
  // test.
  if (!root_.exists("fake/calls.log")) return calls;
  const std::string log = root_.readFile("fake/calls.log");
  std::size_t at = 0;
  while (at < log.size()) {
    std::vector<std::string> arguments;
    // Each argument is written as its length, a colon and its bytes, so it may itself hold blanks
    // or line feeds. The line "1:a 3:b c" gives "a" and "b c": the first colon is at 1, the next
    // argument starts at 4, and its length 3 covers the blank.
    while (at < log.size() && log[at] != '\n') {
      const std::size_t colon = log.find(':', at);
      const std::size_t length = std::stoul(log.substr(at, colon - at));
      arguments.push_back(log.substr(colon + 1, length));
      at = colon + 1 + length;
      if (at < log.size() && log[at] == ' ') ++at;
    }
    calls.push_back(arguments);
    ++at;
  }
  return calls;
}

// When the counter file is not there or holds no number yet, the extraction fails and the result
// is 0.
int TarvekRun::geocoderCallsBegun() const {
  std::ifstream in(root_.pathOf("fake/count"));
  int count = 0;
  in >> count;
  return count;
}

void TarvekRun::removeGeocoder() const { fs::remove(root_.pathOf("bin/pelsund")); }

std::vector<std::string> TarvekRun::environment() const {
  // For start() this is the child's complete environment; nothing of the test's own is added.
  return {"PATH=" + root_.pathOf("bin").string() + ":/usr/bin:/bin",
          "FAKE_PELSUND_DIR=" + root_.pathOf("fake").string(), "LANG=C"};
}

ProcessResult TarvekRun::run(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) const {
  std::vector<std::string> argv{TARVEK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProcess(argv, workDir_.string(), environment);
}

ProcessResult TarvekRun::run(const std::vector<std::string>& arguments) const {
  return run(arguments, environment());
}

std::unique_ptr<StartedProcess> TarvekRun::start(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{TARVEK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<StartedProcess>(argv, workDir_.string(), environment());
}

std::string crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    // A CR already in `text` is kept, so "\r\n" becomes CR CR LF; pass plain line feeds only.
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace tarvek::testsupport
