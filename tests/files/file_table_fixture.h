#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "failure/fatal_error.h"
#include "failure/interrupts.h"
#include "files/file_table.h"
#include "platform/posix_file_system.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"
#include "text/string_pool.h"

namespace tarvek::testsupport {

/// A file table over a fresh temporary directory, its calls passing through a fault seam.
class FileTableTest : public ::testing::Test {
 protected:
  using Call = FaultFileSystem::Call;

  /// Runs `action` and expects it to end the run with `number`; gives the diagnostic.
  static std::string expectFailure(int number, const std::function<void()>& action) {
    try {
      action();
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), number) << error.diagnostic();
      return error.diagnostic();
    }
    ADD_FAILURE() << "no failure raised, expected " << number;
    return {};
  }

  /// Every line `readLine` gives until `atEnd`, which must give the same answer when asked
  /// twice; then a further read must fail with 62. `Line` is the holder the lines are read
  /// into: a `PooledText` or an `InputLine`.
  template <typename Line>
  std::vector<std::string> readAllLines(int number) {
    std::vector<std::string> lines;
    Line line(pool);
    while (!files.atEnd(number)) {
      EXPECT_FALSE(files.atEnd(number));
      files.readLine(number, line);
      lines.emplace_back(std::string_view(line));
    }
    EXPECT_TRUE(files.atEnd(number));
    expectFailure(failure::inputPastEnd, [&] { files.readLine(number, line); });
    return lines;
  }

  TempDir dir;
  PosixFileSystem posix{dir.fd()};
  FaultFileSystem fileSystem{posix};
  StringPool pool;
  volatile std::sig_atomic_t breakFlag = 0;
  Interrupts interrupts{breakFlag};
  FileTable files{fileSystem, pool, interrupts};
};

}  // namespace tarvek::testsupport
