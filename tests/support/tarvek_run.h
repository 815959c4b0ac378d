#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/process_run.h"
#include "support/started_process.h"
#include "support/temp_dir.h"

namespace tarvek::testsupport {

/// A scratch directory to run the real `tarvek` binary in, with the scriptable fake geocoder on
/// PATH as `pelsund` (steered from a directory of its own). Removed with everything in it when
/// the object dies.
class TarvekRun {
 public:
  TarvekRun();

  /// The directory the run works in.
  const std::filesystem::path& workDir() const { return workDir_; }

  void writeFile(const std::string& name, std::string_view bytes) const {
    root_.writeFile("work/" + name, bytes);
  }
  std::string readFile(const std::string& name) const { return root_.readFile("work/" + name); }
  bool exists(const std::string& name) const { return root_.exists("work/" + name); }

  /// The fake geocoder answers `answerLine` (CR LF added) when asked for `address`.
  void answer(std::string_view address, std::string_view answerLine);
  /// The fake geocoder's answer file for its `call`-th call holds exactly `bytes`.
  void answerCall(int call, std::string_view bytes) const;
  /// What the fake geocoder does on every call ("nowrite", "exit N", "signal N", "sleep S",
  /// "hang S", "link PATH", "fifo", "remove PATH").
  void behaviour(std::string_view what) const;
  /// What the fake geocoder does on its `call`-th call only.
  void behaviourOfCall(int call, std::string_view what) const;
  /// The argument lists (without argv[0]) the fake geocoder was called with, in order.
  std::vector<std::vector<std::string>> geocoderCalls() const;
  /// How many calls of the fake geocoder have begun; safe to ask while a run goes on.
  int geocoderCallsBegun() const;
  /// Takes the fake geocoder off PATH.
  void removeGeocoder() const;

  /// The environment a run gets: PATH with the fake first, the fake's directory, LANG=C.
  std::vector<std::string> environment() const;
  /// Runs tarvek with `arguments` and `environment`, standard input from /dev/null.
  ProcessResult run(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) const;
  /// Runs tarvek with `arguments` and the default environment.
  ProcessResult run(const std::vector<std::string>& arguments) const;
  /// Starts tarvek with `arguments` and the default environment, and leaves it running.
  std::unique_ptr<StartedProcess> start(const std::vector<std::string>& arguments) const;

 private:
  // One scratch directory holds the run's own ("work"), the fake's PATH entry ("bin") and the
  // fake's steering files ("fake"), so a test can watch everything around the run.
  TempDir root_;
  std::filesystem::path workDir_;
  std::string answers_;
};

/// `text` with every "\n" turned into CR LF: dossiers and expected files read naturally.
std::string crlf(std::string_view text);

}  // namespace tarvek::testsupport
