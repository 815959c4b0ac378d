// Whole runs in memory through the file seam, with arbitrary dossier bytes and arbitrary
// answer bytes, then the same run once more with a file fault. The input is a 4-byte header
// (fault kind, fault position, the geocoder call a break comes with, the answer's length),
// the answer, and the dossier.
//
// Every run must end with a failure the inputs can cause (never a misuse of the file layer),
// with every file closed and no name but the run's own used. A run that ends normally keeps
// the promises of support/run_invariants.h, and a second run over its copy asks the geocoder
// again only for what the copy holds no stored position for (askedAgain). A run with a fault
// leaves the dossier as it was or with (part of) its line end, and, having read the same
// dossier, each output file a prefix of what the undisturbed run wrote. A dossier with text
// behind a Ctrl-Z is refused, untouched.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/platform.h"
#include "driver/run_tarvek.h"
#include "failure/fatal_error.h"
#include "platform/process_launcher.h"
#include "support/fake_console_device.h"
#include "support/fault_file_system.h"
#include "support/memory_file_system.h"
#include "support/run_invariants.h"

namespace {

using namespace tarvek;
using namespace tarvek::testsupport;

const std::set<std::string> ownNames = {"tarvek.ein", "tarvek.out", "tarvek.bl",
                                        "tarvek.poi", "tarvek.non", "PELSUND.SNG"};
/// Asked for besides: the run's lock file, and the column, whether it names a file.
const std::set<std::string> namesAsked = {"tarvek.lck", "Adresse"};
const std::set<int> causableEnds = {0, 1, 5, 6, 13, 14, 53, 62, 130};
const std::set<int> faultEnds = {57, 61, 70, 75};

/// A geocoder that writes the same answer bytes on every call, into the memory files; on the
/// call `breakAt` it ends as if by SIGINT. The command interpreter is taken as done.
class MemoryGeocoder : public ProcessLauncher {
 public:
  MemoryGeocoder(MemoryFileSystem& files, std::string answer, int breakAt)
      : files_(files), answer_(std::move(answer)), breakAt_(breakAt) {}

  std::vector<std::string> asked;

  ChildOutcome runAndWait(const std::string& program, const std::vector<std::string>& argv,
                          bool) override {
    if (program != "pelsund") return {};
    asked.push_back(argv.at(1));
    files_.files["PELSUND.SNG"] = answer_;
    return {0, static_cast<int>(asked.size()) == breakAt_};
  }

 private:
  MemoryFileSystem& files_;
  std::string answer_;
  int breakAt_;
};

struct Fault {
  int kind = 0;  // 0: none
  int at = 0;
};

/// Stops the fuzzer with the promise that did not hold.
#define REQUIRE(condition)                                                          \
  do {                                                                              \
    if (!(condition)) {                                                             \
      std::fprintf(stderr, "broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                 \
    }                                                                               \
  } while (false)

ObservedRun runInMemory(const std::string& dossier, const std::string& answer, int breakAt,
                        Fault fault) {
  MemoryFileSystem memory;
  memory.files["tarvek.ein"] = dossier;
  FaultFileSystem files(memory);
  switch (fault.kind) {
    case 1:
      files.fillDiskAfter(static_cast<std::size_t>(fault.at) * 13);
      break;
    case 2:
      files.failCall(FaultFileSystem::Call::write, fault.at % 8 + 1, EIO);
      break;
    case 3:
      files.failCall(FaultFileSystem::Call::read, fault.at % 16 + 1, EIO);
      break;
    case 4:
      files.failCall(FaultFileSystem::Call::open, fault.at % 12 + 1, EACCES);
      break;
    case 5:
      files.failCall(FaultFileSystem::Call::close, fault.at % 12 + 1, EIO);
      break;
    default:
      break;
  }
  FakeConsoleDevice console;
  MemoryGeocoder geocoder(memory, answer, breakAt);
  volatile std::sig_atomic_t breakFlag = 0;
  Platform platform{files, console, geocoder, breakFlag};

  ObservedRun run;
  run.dossierBefore = dossier;
  run.exitStatus = runTarvek(Invocation{{"Adresse", "Name"}, {}, {}}, platform);
  run.filesAfter = memory.files;
  run.console = console.output;
  run.asked = geocoder.asked;

  REQUIRE(memory.openHandles() == 0);
  for (const std::string& name : files.namesUsed()) {
    REQUIRE(ownNames.contains(name) || namesAsked.contains(name));
  }
  for (const auto& [name, bytes] : memory.files) REQUIRE(ownNames.contains(name));
  REQUIRE(causableEnds.contains(run.exitStatus) ||
          (fault.kind != 0 && faultEnds.contains(run.exitStatus)));
  return run;
}

std::string fileOf(const ObservedRun& run, const std::string& name) {
  const auto it = run.filesAfter.find(name);
  return it == run.filesAfter.end() ? std::string() : it->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Fault fault{data[0] % 6, data[1]};
  const int breakAt = data[2] % 8;  // 0: no break
  const std::size_t answerLength = std::min<std::size_t>(data[3], size - 4);
  const std::string answer(reinterpret_cast<const char*>(data) + 4, answerLength);
  const std::string dossier(reinterpret_cast<const char*>(data) + 4 + answerLength,
                            size - 4 - answerLength);

  // The answer line is the file's first line, and it ends at an LF as well.
  const std::vector<std::string> answerLines = readLines(answer);
  const std::string answerLine =
      answerLines.empty() ? std::string() : answerLines[0].substr(0, answerLines[0].find('\n'));
  const RunModel model{"adresse", [&](const std::string&) { return answerLine; }};

  const ObservedRun first = runInMemory(dossier, answer, breakAt, {});
  // Text behind a Ctrl-Z would go unread: the run refuses the dossier and writes nothing.
  if (!refusedAsTooShort(dossier) && refusedForTextBehindCtrlZ(dossier)) {
    REQUIRE(first.exitStatus == 1);
    REQUIRE(first.filesAfter == (std::map<std::string, std::string>{{"tarvek.ein", dossier}}));
  }
  if (first.exitStatus == 0) {
    REQUIRE(brokenPromise(first, model).empty());
    // A separator line with a blank at either end never ends a record, so in the copy the
    // separator lines written after records become lines of the next run's one record.
    const std::string separator = readLines(fileOf(first, "tarvek.ein")).at(0);
    const bool separatorMatches = !separator.starts_with(' ') && !separator.ends_with(' ');
    if (separatorMatches && outputRereadsAsWritten(first, model)) {
      const ObservedRun second = runInMemory(fileOf(first, "tarvek.out"), answer, 0, {});
      // The copy repeats the separator line after every record; one so long that the line
      // read, its trimmed copy and the separator itself exceed the string space ends that run
      // with failure 14, as it would end any run.
      if (second.exitStatus != failure::outOfStringSpace) {
        REQUIRE(second.exitStatus == 0);
        REQUIRE(brokenPromise(second, model).empty());
        REQUIRE(second.asked == askedAgain(first, model));
      }
    }
  }

  if (fault.kind != 0) {
    const ObservedRun faulted = runInMemory(dossier, answer, breakAt, fault);
    // A dossier opened write-only (its read access refused) cannot be searched for a Ctrl-Z:
    // the line end then goes to its very end.
    const std::string after = fileOf(faulted, "tarvek.ein");
    REQUIRE(after == dossier || after == dossierAfterAppend(dossier, 1) ||
            after == dossierAfterAppend(dossier, 2) || after == dossier + "\r" ||
            after == dossier + "\r\n");
    // Read from the same dossier, the faulted run wrote a prefix of each undisturbed output.
    if (after == fileOf(first, "tarvek.ein")) {
      for (const char* name : {"tarvek.out", "tarvek.bl", "tarvek.poi", "tarvek.non"}) {
        REQUIRE(fileOf(first, name).starts_with(fileOf(faulted, name)));
      }
    }
  }
  return 0;
}
