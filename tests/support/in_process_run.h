#pragma once

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "platform/process_launcher.h"
#include "support/fake_console_device.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"

namespace tarvek::testsupport {

/// A geocoder that answers from a table, in-process: writes the answer line for the address
/// (CR LF added; "602,0,0,0" for an unknown one) into the answer file of `dir`. Any other
/// program (the command interpreter) is taken as started and done.
class TableGeocoder : public ProcessLauncher {
 public:
  explicit TableGeocoder(const TempDir& dir) : dir_(dir) {}

  std::map<std::string, std::string> answers;
  /// The addresses asked for, in order.
  std::vector<std::string> asked;

  ChildOutcome runAndWait(const std::string& program, const std::vector<std::string>& argv,
                          bool searchPath) override;

 private:
  const TempDir& dir_;
};

/// A whole run of the program in-process, in a scratch directory, with the file services
/// behind a `FaultFileSystem` so a test can make any of them fail.
class InProcessRun {
 public:
  InProcessRun();

  TempDir dir;
  PosixFileSystem realFiles;
  FaultFileSystem files;
  FakeConsoleDevice console;
  TableGeocoder geocoder;
  volatile std::sig_atomic_t breakFlag = 0;

  /// Runs with `arguments`; returns the exit status.
  int run(const std::vector<std::string>& arguments);
};

}  // namespace tarvek::testsupport
