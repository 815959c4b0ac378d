#pragma once

#include <string>
#include <string_view>

#include "platform/console_device.h"

namespace tarvek {

/// A console device that records what is written: a redirected stream unless told to be a
/// terminal.
class FakeConsoleDevice : public ConsoleDevice {
 public:
  /// Everything written to standard output, in order.
  std::string output;
  /// Every diagnostic line, each followed by "\n".
  std::string diagnostics;
  bool outputTerminal = false;
  bool inputTerminal = false;
  bool utf8 = false;
  int discards = 0;
  int keyWaits = 0;
  /// What stood on standard output when the key was awaited.
  std::string outputAtKeyWait;

  void write(std::string_view bytes) override { output += bytes; }
  void writeDiagnostic(std::string_view line) override {
    diagnostics += line;
    diagnostics += '\n';
  }
  bool outputIsTerminal() override { return outputTerminal; }
  bool inputIsTerminal() override { return inputTerminal; }
  bool terminalUsesUtf8() override { return utf8; }
  void discardTypedInput() override { ++discards; }
  void waitForKey() override {
    ++keyWaits;
    outputAtKeyWait = output;
  }
};

}  // namespace tarvek
