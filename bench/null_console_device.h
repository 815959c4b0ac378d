#pragma once

#include "platform/console_device.h"

namespace tarvek::bench {

/// A redirected standard output that drops what it is given, as /dev/null does.
class NullConsoleDevice : public ConsoleDevice {
 public:
  void write(std::string_view) override {}
  void writeDiagnostic(std::string_view) override {}
  bool outputIsTerminal() override { return false; }
  bool inputIsTerminal() override { return false; }
  bool terminalUsesUtf8() override { return false; }
  void discardTypedInput() override {}
  void waitForKey() override {}
};

}  // namespace tarvek::bench
