#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "platform/console_device.h"
#include "platform/file_system.h"
#include "platform/process_launcher.h"

namespace tarvek {

/// What a run gets from its surroundings: the platform seams and the break flag that the
/// signal handlers set. Tests hand in fakes; the entry point hands in the POSIX services.
struct Platform {
  FileSystem& fileSystem;
  ConsoleDevice& console;
  ProcessLauncher& processes;
  volatile std::sig_atomic_t& breakFlag;
};

/// How the program was called: its arguments (without the program name), its environment,
/// its working directory (empty when not known) and its process id.
struct Invocation {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string workingDirectory;
  long processId = 0;
};

}  // namespace tarvek
