/*
 * Times the scanning of one line of a geocoded dossier, with the files held in memory and a
 * console device that stands for none. The sample text is cut into lines once, before timing
 * starts. The scanner is then built on top of the file table, the list writer and the geocoder,
 * which share one string pool and one interrupt flag. The timed loop feeds it a line per iteration
 * and goes round the sample for as long as the benchmark library asks.
 */
#include <benchmark/benchmark.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "dossier/key_rules.h"
#include "dossier/record_scanner.h"
#include "driver/run_files.h"
#include "driver/start_up.h"
#include "files/file_table.h"
#include "geocode/entry_counts.h"
#include "geocode/record_geocoder.h"
#include "lists/list_writer.h"
#include "null_console_device.h"
#include "sample_records.h"
#include "support/memory_file_system.h"

namespace tarvek::bench {
namespace {

using testsupport::MemoryFileSystem;

/// Every record of the sample is geocoded already, so no geocoder is ever started.
class NoProcesses : public ProcessLauncher {
 public:
  ChildOutcome runAndWait(const std::string&, const std::vector<std::string>&, bool) override {
    return {};
  }
};

// Each line must end in CR LF, as the sample writes them. For "ab\r\ncd\r\n" the first line runs
// from 0 to 2 and the next starts at 4. Text after the last CR LF would give npos, and adding 2 to
// that wraps round to 1.
std::vector<std::string> linesOf(const std::string& dossier) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < dossier.size();) {
    const std::size_t end = dossier.find("\r\n", from);
    lines.push_back(dossier.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// Scans the record lines of a geocoded dossier as the main loop hands them over: every line is
// copied and tested for keys, and every record ends on the reuse path with its list entries.
void scanLine(benchmark::State& state) {
  const std::vector<std::string> lines = linesOf(sampleDossier(1000));
  MemoryFileSystem fileSystem;
  // The loop keeps writing to the copy and the lists, so stored output would grow with the number
  // of iterations and weigh on the timing.
  fileSystem.discardWrites = true;
  volatile std::sig_atomic_t breakFlag = 0;
  Interrupts interrupts(breakFlag);
  StringPool pool;
  FileTable files(fileSystem, pool, interrupts);
  for (const auto& [number, name] : {std::pair{runFile::copy, runFile::copyName},
                                     {runFile::blList, runFile::blListName},
                                     {runFile::poiList, runFile::poiListName},
                                     {runFile::failureList, runFile::failureListName}}) {
    files.openOutput(number, name);
  }
  NullConsoleDevice device;
  Console console(device, interrupts);
  NoProcesses processes;
  const RunSettings settings = parseCommandTail("adresse name");
  EntryCounts counts;
  ListWriter lists(files, {.copy = runFile::copy,
                           .poiList = runFile::poiList,
                           .blList = runFile::blList,
                           .failureList = runFile::failureList});
  const AnswerFile answer{runFile::answer, runFile::answerName};
  RecordGeocoder geocoder(settings.column, answer, counts, lists, files, console, processes,
                          interrupts, pool);
  // The scanner receives the opening separator line here, which is why the loop below starts at
  // index 1.
  RecordScanner scanner(RecordKeys(settings.column, settings.name), RecordScanner::Copy::toCopyFile,
                        lines.front(), files, geocoder, pool);

  std::size_t next = 1;
  for (auto _ : state) {
    scanner.scanLine(lines[next], false);
    // The sample gives 8,001 lines, so after index 8,000 the next is 1. That last line is the
    // separator closing the final record, and index 1 is the name line of the first, so records
    // follow each other without a seam.
    next = next + 1 == lines.size() ? 1 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(scanLine);

}  // namespace
}  // namespace tarvek::bench
