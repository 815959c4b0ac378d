/*
 * Times the reading of a whole dossier held in memory, one line at a time through the file table
 * into a reused line buffer, and reports lines and bytes per second.
 */
#include <benchmark/benchmark.h>

#include <csignal>

#include "failure/interrupts.h"
#include "files/file_table.h"
#include "files/input_line.h"
#include "sample_records.h"
#include "support/memory_file_system.h"
#include "text/string_pool.h"

namespace tarvek::bench {
namespace {

using testsupport::MemoryFileSystem;

// Reads a dossier of 1,000 records line by line, as the run's main loop does.
void readLine(benchmark::State& state) {
  MemoryFileSystem fileSystem;
  fileSystem.files["tarvek.ein"] = sampleDossier(1000);
  volatile std::sig_atomic_t breakFlag = 0;
  const Interrupts interrupts(breakFlag);
  StringPool pool;
  std::int64_t lines = 0;
  for (auto _ : state) {
    // A new table for each pass starts again at the first line, so opening the file is part of the
    // measured time.
    FileTable files(fileSystem, pool, interrupts);
    files.openInput(1, "tarvek.ein");
    InputLine line(pool);
    // The end is tested after reading, so the file needs at least one line; the sample has its
    // separator even with no records.
    do {
      files.readLine(1, line);
      benchmark::DoNotOptimize(line.view().data());
      ++lines;
    } while (!files.atEnd(1));
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fileSystem.files["tarvek.ein"].size()));
}
BENCHMARK(readLine);

}  // namespace
}  // namespace tarvek::bench
