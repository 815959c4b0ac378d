#pragma once

#include "platform/console_device.h"

namespace tarvek {

/// The console on file descriptors 0, 1 and 2. Whether they are terminals and whether the
/// terminal shows UTF-8 (the character set of the user's locale) is learnt once, at
/// construction.
class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice();

  void write(std::string_view bytes) override;
  void writeDiagnostic(std::string_view line) override;
  bool outputIsTerminal() override { return outputIsTerminal_; }
  bool inputIsTerminal() override { return inputIsTerminal_; }
  bool terminalUsesUtf8() override { return terminalUsesUtf8_; }
  void discardTypedInput() override;
  /// Waits for one byte from the terminal, taking any key, Ctrl+C included, as the key press;
  /// a signal that arrives meanwhile, or the terminal going away, also ends the wait.
  void waitForKey() override;

 private:
  bool outputIsTerminal_;
  bool inputIsTerminal_;
  bool terminalUsesUtf8_;
};

}  // namespace tarvek
