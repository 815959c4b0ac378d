/*
 * Gathers the arguments, environment, directory and process id, builds the POSIX services and
 * passes both to `runTarvek`, whose result is the exit status.
 */
#include "driver/platform.h"
#include "driver/run_tarvek.h"
#include "platform/posix_console_device.h"
#include "platform/posix_environment.h"
#include "platform/posix_file_system.h"
#include "platform/posix_process_launcher.h"
#include "platform/posix_signals.h"

int main(int argc, char** argv) {
  tarvek::installBreakHandlers();

  tarvek::Invocation invocation;
  invocation.arguments.assign(argv + 1, argv + argc);
  invocation.environment = tarvek::processEnvironment();
  invocation.workingDirectory = tarvek::currentDirectory();
  invocation.processId = tarvek::currentProcessId();

  tarvek::PosixFileSystem fileSystem;
  tarvek::PosixConsoleDevice console;
  tarvek::PosixProcessLauncher processes;
  // `Platform` holds only references, so the three services must live until `runTarvek` returns.
  tarvek::Platform platform{fileSystem, console, processes, tarvek::breakSignalFlag()};
  return tarvek::runTarvek(invocation, platform);
}
