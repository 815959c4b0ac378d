#pragma once

#include <cstdint>

#include "console/console.h"
#include "files/file_table.h"
#include "failure/interrupts.h"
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
  /// The dossier lines read so far: the location a fatal error report shows.
  std::uint32_t linesRead = 0;
};

}  // namespace tarvek
