// The line reader over arbitrary bytes, checked against a plain byte-by-byte model of the
// reading rules: the block reader must give the same lines whatever falls on a block edge.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "support/run_invariants.h"
#include "textio/fatal_error.h"
#include "textio/file_table.h"
#include "textio/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvek;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testsupport::MemoryFileSystem fileSystem;
  fileSystem.files["in"] = bytes;
  StringPool pool;
  volatile std::sig_atomic_t breakFlag = 0;
  const Interrupts interrupts(breakFlag);
  const std::vector<std::string> expected = testsupport::readLines(bytes);

  std::vector<std::string> lines;
  try {
    FileTable files(fileSystem, pool, interrupts);
    files.openInput(1, "in");
    PooledText line(pool);
    while (!files.atEnd(1)) {
      files.readLine(1, line);
      lines.push_back(line.str());
    }
  } catch (const FatalError& error) {
    // Only a line too long to hold may stop the reading.
    bool tooLong = false;
    for (const std::string& line : expected) tooLong |= line.size() > TextFile::maxLineLength;
    if (error.number() != failure::illegalFunctionCall || !tooLong) std::abort();
    return 0;
  }
  if (lines != expected || fileSystem.openHandles() != 0 || pool.used() != 0) std::abort();
  return 0;
}
