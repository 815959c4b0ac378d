#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/process_run.h"
#include "support/temp_dir.h"

namespace tarvek::testsupport {

/// A scratch directory to run the real `tarvek` binary in, with the scriptable fake geocoder on
/// PATH as `pelsund` (steered from a directory of its own). Removed with everything in it when
/// the object dies.
class TarvekRun {
 public:
  TarvekRun();

  /// The directory the run works in.
  const std::filesystem::path& workDir() const { return work_.path(); }

  void writeFile(const std::string& name, std::string_view bytes) const {
    work_.writeFile(name, bytes);
  }
  std::string readFile(const std::string& name) const { return work_.readFile(name); }
  bool exists(const std::string& name) const { return work_.exists(name); }

  /// The fake geocoder answers `answerLine` (CR LF added) when asked for `address`.
  void answer(std::string_view address, std::string_view answerLine);
  /// The fake geocoder's answer file for its `call`-th call holds exactly `bytes`.
  void answerCall(int call, std::string_view bytes) const;
  /// What the fake geocoder does on every call ("nowrite", "exit N", "signal N", "sleep S").
  void behaviour(std::string_view what) const;
  /// The argument lists (without argv[0]) the fake geocoder was called with, in order.
  std::vector<std::vector<std::string>> geocoderCalls() const;
  /// Takes the fake geocoder off PATH.
  void removeGeocoder() const;

  /// The environment a run gets: PATH with the fake first, the fake's directory, LANG=C.
  std::vector<std::string> environment() const;
  /// Runs tarvek with `arguments` and `environment`, standard input from /dev/null.
  ProcessResult run(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) const;
  /// Runs tarvek with `arguments` and the default environment.
  ProcessResult run(const std::vector<std::string>& arguments) const;

 private:
  TempDir work_;
  TempDir bin_;
  TempDir fake_;
  std::string answers_;
};

/// `text` with every "\n" turned into CR LF: dossiers and expected files read naturally.
std::string crlf(std::string_view text);

}  // namespace tarvek::testsupport
