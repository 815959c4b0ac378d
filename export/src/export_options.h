#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::exporter {

enum class Format { geojson, gpx, kml, csv, html };
enum class Encoding { utf8, cp437 };
/// How the dossier's bytes are read: `automatic` tells UTF-8 from CP437 by the bytes.
enum class InputEncoding { automatic, cp437, utf8 };

/// What an export reads and writes.
struct ExportOptions {
  Format format = Format::geojson;
  /// The address key, as Tarvek's `column`.
  std::string column = "Adresse";
  /// The name key, as Tarvek's `name`; empty when the records have none.
  std::string name = "Name";
  /// The output's encoding; CP437 only for CSV, the other formats being UTF-8 by definition.
  Encoding encoding = Encoding::utf8;
  InputEncoding inputEncoding = InputEncoding::automatic;
  /// The file written; empty for standard output.
  std::string output;
  std::string dossier = "tarvek.out";
  /// Records without a position are written too (GeoJSON and CSV; the map lists them always).
  bool all = false;
  /// The OpenStreetMap extract the map page's background is drawn from; empty for none.
  std::string basemap;
  /// CSV fields that a spreadsheet would read as a formula start with "'".
  bool guardCells = true;
};

/// What the command line asks for.
struct CommandLine {
  enum class Action { run, help, version };
  Action action = Action::run;
  ExportOptions options;
};

/// A command line that asks for nothing that can be done; `what()` says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The command line (without the program's name) read into options; raises `UsageError`.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

/// The text `--help` shows.
std::string_view usageText();

}  // namespace tarvek::exporter
