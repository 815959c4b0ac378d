#include "driver/run_end.h"

#include <cstdio>

#include "failure/fatal_error.h"

namespace tarvek {

namespace {

/// The module name the report shows: eight characters.
constexpr std::string_view moduleName = "TARVEK  ";

/// Closes every file; a close that fails now has nothing left to report to.
void closeQuietly(FileTable& files) noexcept {
  try {
    files.closeAll();
  } catch (...) {
  }
}

/// The report line after its leading line end, the diagnostic (if any) on standard error, then
/// the closing steps every abnormal end shares.
void reportAndClose(Console& console, FileTable& files, std::string_view message,
                    std::uint32_t location, const std::string& diagnostic) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(location >> 16),
                static_cast<unsigned>(location & 0xFFFF));
  console.writeLineEnd();
  console.writeText(message);
  console.writeText(" in ");
  console.writeText("Zeile ");
  console.writeText("Keine Zeilennummer in ");
  console.writeText("Modul ");
  console.writeText(moduleName);
  console.writeText(" an Adresse ");
  console.writeText(address);
  console.writeLineEnd();
  if (!diagnostic.empty()) console.writeDiagnostic("tarvek: " + diagnostic);
  closeQuietly(files);
  console.keyPrompt();
}

}  // namespace

int reportFatal(Console& console, FileTable& files, int failureNumber, std::uint32_t location,
                const std::string& diagnostic) {
  reportAndClose(console, files, fatalMessage(failureNumber), location, diagnostic);
  return failureNumber;
}

int stopRun(Console& console, FileTable& files, std::uint32_t location) {
  console.writeLineEnd();
  reportAndClose(console, files, "STOP", location, "");
  return 2;
}

int reportBreak(Console& console, FileTable& files) {
  console.discardTypedInput();
  console.writeText("*Unterbrochen*");
  closeQuietly(files);
  console.keyPrompt();
  return 130;
}

}  // namespace tarvek
