#include <unistd.h>

#include <string>
#include <vector>

#include "driver/platform.h"
#include "driver/run_tarvek.h"
#include "platform/posix_console_device.h"
#include "platform/posix_file_system.h"
#include "platform/posix_process_launcher.h"
#include "platform/posix_signals.h"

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
