// The line reader over arbitrary bytes, checked against a plain byte-by-byte model of the
// reading rules: the block reader must give the same lines whatever falls on a block edge.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "failure/fatal_error.h"
#include "files/file_table.h"
#include "files/input_line.h"
#include "files/text_file.h"
#include "support/memory_file_system.h"
#include "support/run_invariants.h"

namespace {

/// Reads every line of `bytes` into a `Line` (a `PooledText` or an `InputLine`) and aborts
/// unless the lines are `expected`, or the reading stopped at a line too long to hold.
template <typename Line>
void checkLines(const std::string& bytes, const std::vector<std::string>& expected) {
  using namespace tarvek;
  testsupport::MemoryFileSystem fileSystem;
  fileSystem.files["in"] = bytes;
  StringPool pool;
  volatile std::sig_atomic_t breakFlag = 0;
  const Interrupts interrupts(breakFlag);
  std::vector<std::string> lines;
  try {
    FileTable files(fileSystem, pool, interrupts);
    files.openInput(1, "in");
    Line line(pool);
    while (!files.atEnd(1)) {
      files.readLine(1, line);
      lines.emplace_back(std::string_view(line));
    }
  } catch (const FatalError& error) {
    // Only a line too long to hold may stop the reading.
    bool tooLong = false;
    for (const std::string& line : expected) tooLong |= line.size() > TextFile::maxLineLength;
    if (error.number() != failure::illegalFunctionCall || !tooLong) std::abort();
    return;
  }
  if (lines != expected || fileSystem.openHandles() != 0 || pool.used() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = tarvek::testsupport::readLines(bytes);
  checkLines<tarvek::PooledText>(bytes, expected);
  checkLines<tarvek::InputLine>(bytes, expected);
  return 0;
}
