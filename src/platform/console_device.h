#pragma once

#include <string_view>

namespace tarvek {

/// The terminal or streams behind the program's standard input, output and error: the seam
/// between the console and the platform.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  /// Writes `bytes` to standard output at once, unbuffered; failures are ignored.
  virtual void write(std::string_view bytes) = 0;
  /// Writes `line` and a line feed to standard error; failures are ignored.
  virtual void writeDiagnostic(std::string_view line) = 0;
  /// Whether standard output is a terminal (decided once, at start).
  virtual bool outputIsTerminal() = 0;
  /// Whether standard input is a terminal.
  virtual bool inputIsTerminal() = 0;
  /// Whether the terminal shows UTF-8 (the locale's character set), so CP437 texts need
  /// converting.
  virtual bool terminalUsesUtf8() = 0;
  /// Throws away every key typed so far and not yet read.
  virtual void discardTypedInput() = 0;
  /// Waits for one key press, not echoed; the terminal's settings are restored afterwards.
  virtual void waitForKey() = 0;
};

}  // namespace tarvek
