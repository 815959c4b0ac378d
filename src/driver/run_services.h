#pragma once

#include <cstdint>

#include "textio/console.h"
#include "textio/file_table.h"
#include "textio/interrupts.h"
#include "textio/process_launcher.h"
#include "textio/process_services.h"
#include "textio/string_pool.h"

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
