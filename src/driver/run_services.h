#pragma once

#include <string>

#include "console/console.h"
#include "driver/run_progress.h"
#include "failure/interrupts.h"
#include "files/file_table.h"
#include "platform/process_launcher.h"
#include "process/command_runner.h"
#include "text/string_pool.h"

namespace tarvek {

/// The run-wide services every stage of a run works through.
struct RunServices {
  Console& console;
  FileTable& files;
  CommandRunner& commands;
  ProcessLauncher& launcher;
  Interrupts& interrupts;
  StringPool& pool;
  RunProgress& progress;
  /// The directory the run works in, for the messages that name it; empty when not known.
  const std::string& workingDirectory;
};

}  // namespace tarvek
