#include <unistd.h>

#include <string>
#include <vector>

#include "driver/platform.h"
#include "driver/run_tarvek.h"
#include "textio/posix_console_device.h"
#include "textio/posix_file_system.h"
#include "textio/posix_process_launcher.h"
#include "textio/posix_signals.h"

int main(int argc, char** argv) {
  tarvek::installBreakHandlers();

  tarvek::Invocation invocation;
  invocation.arguments.assign(argv + 1, argv + argc);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    invocation.environment.emplace_back(*entry);
  }

  tarvek::PosixFileSystem fileSystem;
  tarvek::PosixConsoleDevice console;
  tarvek::PosixProcessLauncher processes;
  tarvek::Platform platform{fileSystem, console, processes, tarvek::breakSignalFlag()};
  return tarvek::runTarvek(invocation, platform);
}
