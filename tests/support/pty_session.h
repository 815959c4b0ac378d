#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek {

/// A program running with a pseudo-terminal as its standard input, output and error, as when
/// started from a terminal window of 80 by 25. What it writes passes the terminal's usual
/// output processing (an LF is shown as CR LF, so a CR LF arrives as CR CR LF); what is sent
/// arrives as typed keys.
class PtySession {
 public:
  /// Changes to the environment of the test process: a value sets the variable, nullopt
  /// removes it.
  using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

  /// Starts `argv` (argv[0] looked up on PATH when it holds no "/") in `workingDirectory`
  /// (the test's own when empty). Throws std::runtime_error when no terminal can be opened;
  /// a program that cannot be started ends with exit status 127.
  PtySession(const std::vector<std::string>& argv, const EnvironmentChanges& environment = {},
             const std::string& workingDirectory = "");
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  /// Kills the program if it still runs.
  ~PtySession();

  /// Reads output until it holds `text` or `timeout` has passed; whether it holds `text`.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  /// Reads output until the program has closed the terminal or `timeout` has passed; whether
  /// it has closed it.
  bool readToEnd(std::chrono::milliseconds timeout);
  /// Types `keys`.
  void sendKeys(std::string_view keys);
  /// Waits for the program to end: its exit status, or 128 + the signal that ended it;
  /// nullopt when it still runs after `timeout`. Output is read meanwhile.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);

  /// All output read so far.
  const std::string& output() const { return output_; }

 private:
  /// Reads what is there, waiting at most `timeout` for it; false once the terminal is closed.
  bool readSome(std::chrono::milliseconds timeout);

  int master_ = -1;
  pid_t child_ = -1;
  bool closed_ = false;
  std::optional<int> exitStatus_;
  std::string output_;
};

}  // namespace tarvek
