#pragma once

#include <string>

#include "console/console.h"
#include "driver/run_progress.h"
#include "failure/interrupts.h"
#include "files/file_table.h"
#include "files/run_lock.h"
#include "platform/file_system.h"
#include "platform/process_launcher.h"
#include "process/command_runner.h"
#include "text/string_pool.h"

namespace tarvek {

/// The run-wide services every stage of a run works through.
struct RunServices {
  Console& console;
  FileTable& files;
  /// For what the run asks of files by name, outside the file table.
  FileSystem& fileSystem;
  /// Taken before the run touches a file.
  RunLock& lock;
  CommandRunner& commands;
  ProcessLauncher& launcher;
  Interrupts& interrupts;
  StringPool& pool;
  RunProgress& progress;
  /// The directory the run works in, for the messages that name it; empty when not known.
  const std::string& workingDirectory;
};

}  // namespace tarvek
