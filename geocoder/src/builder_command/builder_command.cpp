#include "builder_command/builder_command.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

#include "builder/index_build.h"
#include "builder/register_reader.h"
#include "commands/environment.h"
#include "commands/printable.h"
#include "data_error.h"
#include "index/index_location.h"
#include "settings/setting_value.h"

namespace pelsund {
namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr int exitInterrupted = 130;

volatile std::sig_atomic_t interrupted = 0;

// Only notes the signal: the build stops at its next progress report and cleans up.
extern "C" void noteInterrupt(int) { interrupted = 1; }

class Interrupted : public DataError {
 public:
  Interrupted() : DataError("interrupted; the old index is unchanged") {}
};

constexpr const char* attribution =
    "Data (c) OpenStreetMap contributors, ODbL 1.0; the index is a derived database under the "
    "ODbL.";

// One line on the terminal, rewritten in place at most a few times a second.
class ProgressLine {
 public:
  ProgressLine() : shown_(isatty(STDERR_FILENO) == 1), started_(std::chrono::steady_clock::now()) {}
  ~ProgressLine() { clear(); }

  /// Removes the line, so that a diagnostic can take its place.
  void clear() {
    if (written_) std::cerr << "\r\033[K" << std::flush;
    written_ = false;
  }

  void show(const std::string& extract, int pass, const char* phase, std::uint64_t objects) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (written_ && objects != 0 && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    written_ = true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - started_).count();
    std::cerr << "\r\033[Kpelsund: index: " << extract << ": pass " << pass << "/3 (" << phase
              << "): " << objects << " objects, " << seconds << " s" << std::flush;
  }

 private:
  bool shown_;
  bool written_ = false;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_;
};

// Skipped rows beyond these are counted, not shown: a damaged file must not flood the terminal.
constexpr int shownSkippedRows = 100;

void usageError(const std::string& problem) {
  std::cerr << "pelsund: index: " << printable(problem) << "\n"
            << "Usage: pelsund index [--output FILE] [--memory SIZE] EXTRACT...\n";
}

// Below this the chunks of node locations get so small that the extract is read over and over.
constexpr unsigned long long leastMemory = 64ULL << 20;
constexpr unsigned long long mostMemory = 1ULL << 40;
constexpr unsigned long long defaultMostMemory = 2ULL << 30;

// A quarter of the physical memory, at most 2 GiB, so that the build leaves room for the rest.
std::size_t defaultMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return leastMemory;
  const unsigned long long quarter =
      static_cast<unsigned long long>(pages) / 4 * static_cast<unsigned long long>(pageSize);
  return std::clamp(quarter, leastMemory, defaultMostMemory);
}

}  // namespace

int runIndex(const std::vector<std::string>& arguments) {
  std::string output;
  std::optional<std::string> memoryText;
  std::vector<std::string> extracts;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--output" || arguments[i] == "-o") {
      if (i + 1 == arguments.size()) {
        usageError("--output needs a file name");
        return exitUsage;
      }
      output = arguments[++i];
    } else if (arguments[i].rfind("--output=", 0) == 0) {
      output = arguments[i].substr(std::string_view("--output=").size());
    } else if (arguments[i] == "--memory") {
      if (i + 1 == arguments.size()) {
        usageError("--memory needs a size");
        return exitUsage;
      }
      memoryText = arguments[++i];
    } else if (arguments[i].rfind("--memory=", 0) == 0) {
      memoryText = arguments[i].substr(std::string_view("--memory=").size());
    } else {
      extracts.push_back(arguments[i]);
    }
  }
  std::size_t memory = defaultMemory();
  if (memoryText) {
    try {
      memory = sizeSetting("--memory", *memoryText, leastMemory, mostMemory);
    } catch (const SettingError& error) {
      usageError(error.what());
      return exitUsage;
    }
  }
  if (extracts.empty()) {
    usageError("no extract given");
    return exitUsage;
  }
  if (output.empty()) output = defaultIndexPath(environmentValue);
  if (output.empty()) {
    usageError("no index path: give --output, or set PELSUND_INDEX, XDG_DATA_HOME or HOME");
    return exitUsage;
  }

  FileSeam files;
  BuildSummary summary;
  std::signal(SIGINT, noteInterrupt);
  std::signal(SIGTERM, noteInterrupt);
  try {
    ProgressLine progress;
    int shown = 0;
    summary = buildIndex(
        output, extracts, files, memory,
        [&progress](const std::string& extract, int pass, const char* phase,
                    std::uint64_t objects) {
          if (interrupted) throw Interrupted();
          progress.show(extract, pass, phase, objects);
        },
        [&](const std::string& file, std::uint64_t line, const std::string& reason) {
          if (shown++ >= shownSkippedRows) return;
          progress.clear();
          // A PBF has no lines: its objects are told by type and id alone.
          std::cerr << "pelsund: index: " << printable(file)
                    << (line > 0 ? ':' + std::to_string(line) : std::string()) << ": "
                    << printable(reason)
                    << (isRegisterFile(file) ? "; row skipped\n" : "; object skipped\n");
          if (shown == shownSkippedRows) {
            std::cerr << "pelsund: index: further skipped rows are counted, not shown\n";
          }
        });
  } catch (const Interrupted& error) {
    std::cerr << "pelsund: index: " << error.what() << '\n';
    return exitInterrupted;
  } catch (const DataError& error) {
    std::cerr << "pelsund: index: " << printable(error.what()) << '\n';
    return exitFailure;
  }
  const ExtractCounts& c = summary.counts;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", summary.seconds);
  std::cout << "pelsund: indexed " << extracts.size()
            << (extracts.size() == 1 ? " extract" : " extracts") << " into " << output << ": "
            << c.addresses << " addresses, " << c.interpolations << " interpolations, " << c.streets
            << " streets, " << c.places << " places, " << c.postcodes << " postcodes, " << c.areas
            << " areas, " << c.pois << " named objects"
            << (summary.skipped > 0 ? ", " + std::to_string(summary.skipped) + " objects skipped"
                                    : std::string())
            << " in " << seconds << " s."
            << (summary.openStreetMap ? std::string(" ") + attribution : std::string()) << '\n';
  for (const RegisterSummary& read : summary.registers) {
    std::cout << "pelsund: register " << printable(read.path) << ": " << read.counts.addresses
              << " addresses added, " << read.counts.known << " already in the index, "
              << read.skipped << " rows skipped";
    if (!read.replaced.empty()) {
      std::cout << ", in place of its rows indexed at " << printable(read.replaced);
    }
    std::cout << ". Its licence and attribution are yours to state.\n";
  }
  return 0;
}

}  // namespace pelsund
