#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tarvek {

/// The failure numbers a run can end with; the fatal error report shows the message of each.
namespace failure {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int overflow = 6;
inline constexpr int outOfMemory = 7;
inline constexpr int typeMismatch = 13;
inline constexpr int outOfStringSpace = 14;
inline constexpr int badFileNameOrNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEnd = 62;
inline constexpr int tooManyFiles = 67;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMediaError = 72;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace failure

/// A numbered failure that ends the run. It unwinds to the entry point, which shows the fatal
/// error report for `number()` and writes `diagnostic()` (plain English: what failed and why)
/// to standard error.
class FatalError : public std::exception {
 public:
  FatalError(int number, std::string diagnostic);

  int number() const noexcept { return number_; }
  const std::string& diagnostic() const noexcept { return diagnostic_; }
  const char* what() const noexcept override { return diagnostic_.c_str(); }

 private:
  int number_;
  std::string diagnostic_;
};

/// Ends the run with failure `number`; `diagnostic` says in English what failed and why.
[[noreturn]] void raiseFatal(int number, std::string diagnostic);

/// The message the fatal error report shows for `number`, in CP437 bytes;
/// "Fehler kann nicht ausgegeben werden" for a number without a message of its own.
std::string_view fatalMessage(int number);

/// Thrown after the usage text: the run stops with the STOP report.
class UsageStop : public std::exception {
 public:
  const char* what() const noexcept override { return "stopped after the usage text"; }
};

/// Thrown by a break check once the user has asked the run to stop (SIGINT, SIGTERM, SIGHUP).
class BreakRequest : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

}  // namespace tarvek
