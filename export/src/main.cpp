// tarvek-export: writes the positions of an augmented dossier as GeoJSON, GPX, KML, CSV or a
// map page.
#include <iostream>
#include <string_view>
#include <vector>

#include "export_options.h"
#include "export_run.h"

int main(int argc, char** argv) {
  using namespace tarvek::exporter;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  try {
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
      case CommandLine::Action::help:
        std::cout << usageText();
        return 0;
      case CommandLine::Action::version:
        std::cout << "tarvek-export " TARVEK_VERSION "\n";
        return 0;
      case CommandLine::Action::run:
        break;
    }
    runExport(line.options, std::cerr);
    return 0;
  } catch (const UsageError& error) {
    std::cerr << "tarvek-export: " << error.what() << "\nTry 'tarvek-export --help'.\n";
  } catch (const std::exception& error) {
    // An ExportError says what failed and why; anything else (memory, say) says what it can.
    std::cerr << "tarvek-export: " << error.what() << "\n";
  }
  return 1;
}
