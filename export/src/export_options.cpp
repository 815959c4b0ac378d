/*
 * Turns the command-line arguments into an ExportOptions value, or into a request for help or the
 * version, and holds the usage text. One pass over the arguments sorts them into operands, flags
 * and options with a value, and writes accepted values straight into the options, so a repeated
 * option keeps its last value. The lookup functions return nothing for a name they do not know,
 * which the parser turns into a UsageError. Rules that tie two options together wait until the
 * loop has ended, so the order in which those options are given does not matter.
 */
#include "export_options.h"

#include <optional>

namespace tarvek::exporter {
namespace {

// The comparison is exact, case included: "gpx" is found, "GPX" is not.
std::optional<Format> formatNamed(std::string_view name) {
  if (name == "geojson") return Format::geojson;
  if (name == "gpx") return Format::gpx;
  if (name == "kml") return Format::kml;
  if (name == "csv") return Format::csv;
  if (name == "html") return Format::html;
  return std::nullopt;
}

std::optional<Encoding> encodingNamed(std::string_view name) {
  if (name == "utf-8" || name == "utf8") return Encoding::utf8;
  if (name == "cp437") return Encoding::cp437;
  return std::nullopt;
}

std::optional<InputEncoding> inputEncodingNamed(std::string_view name) {
  if (name == "auto") return InputEncoding::automatic;
  if (name == "utf-8" || name == "utf8") return InputEncoding::utf8;
  if (name == "cp437") return InputEncoding::cp437;
  return std::nullopt;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  ExportOptions& options = line.options;
  std::vector<std::string_view> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // A lone "-" and an empty argument are operands too. After "--" everything is one, so `--
    // -old.out` names a dossier that starts with a dash.
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once with default options and leaves later arguments unread: `--help --bogus`
    // shows the help, while `--bogus --help` raises the error first.
    if (argument == "-h" || argument == "--help") return {CommandLine::Action::help, {}};
    if (argument == "--version") return {CommandLine::Action::version, {}};
    if (argument == "--all") {
      options.all = true;
      continue;
    }
    if (argument == "--no-formula-guard") {
      options.guardCells = false;
      continue;
    }
    // The options with a value take it as the next argument or after "=".
    std::string_view option = argument;
    // Tells a missing value from an empty one: `--name=` sets an empty name, while `--name` takes
    // the next argument.
    std::optional<std::string_view> value;
    // Only long options are split, at the first "=": `--column=a=b` gives the value `a=b`. `-o=x`
    // stays whole and is refused as unknown.
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != argument.npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const bool takesValue = option == "--format" || option == "--column" || option == "--name" ||
                            option == "--encoding" || option == "--input-encoding" ||
                            option == "--basemap" || option == "-o" || option == "--output";
    // A flag with a value, such as `--all=1`, ends here too, as it did not match the bare flag
    // above.
    if (!takesValue) throw UsageError("unknown option " + quoted(argument));
    if (!value) {
      if (i + 1 == arguments.size())
        throw UsageError("option " + quoted(option) + " needs a value");
      // The next argument is taken whatever it looks like, so `-o --all` names a file `--all`.
      // Advancing `i` keeps the loop from reading the value again as an argument.
      value = arguments[++i];
    }
    if (option == "--format") {
      const auto format = formatNamed(*value);
      if (!format) {
        throw UsageError("unknown format " + quoted(*value) + " (geojson, gpx, kml, csv or html)");
      }
      options.format = *format;
    } else if (option == "--column") {
      if (value->empty()) throw UsageError("the address key given by --column is empty");
      options.column = *value;
    } else if (option == "--name") {
      // Unlike the address key, the name may be empty: that stands for records without names.
      options.name = *value;
    } else if (option == "--encoding") {
      const auto encoding = encodingNamed(*value);
      if (!encoding) throw UsageError("unknown encoding " + quoted(*value) + " (utf-8 or cp437)");
      options.encoding = *encoding;
    } else if (option == "--basemap") {
      if (value->empty()) throw UsageError("the basemap file name is empty");
      options.basemap = *value;
    } else if (option == "--input-encoding") {
      const auto encoding = inputEncodingNamed(*value);
      if (!encoding) {
        throw UsageError("unknown input encoding " + quoted(*value) + " (auto, utf-8 or cp437)");
      }
      options.inputEncoding = *encoding;
    } else {
      // Only -o and --output are left here. An empty name is refused because an empty `output`
      // stands for standard output.
      if (value->empty()) throw UsageError("the output file name is empty");
      options.output = *value;
    }
  }
  if (operands.size() > 1) throw UsageError("more than one dossier given");
  if (!operands.empty()) options.dossier = operands.front();
  if (!options.basemap.empty() && options.format != Format::html) {
    throw UsageError("--basemap applies to the map page only (--format html)");
  }
  if (options.encoding == Encoding::cp437 && options.format != Format::csv) {
    throw UsageError(
        "--encoding cp437 applies to CSV only: GeoJSON, GPX, KML and the map page "
        "are UTF-8 by their formats");
  }
  return line;
}

// The option names and defaults in this text are written by hand, so a change to the parser or to
// the defaults in ExportOptions has to be repeated here.
std::string_view usageText() {
  return R"(Usage: tarvek-export [OPTION]... [DOSSIER]
Writes the positions of a dossier that Tarvek has augmented (by default tarvek.out) as
GeoJSON, GPX, KML, CSV or an offline map page, to standard output or to a file.

  --format FORMAT    geojson (the default), gpx, kml, csv or html (a map page)
  --column KEY       the key of the records' addresses (default: Adresse)
  --name KEY         the key of the records' names (default: Name; "" for none)
  --encoding ENC     utf-8 (the default) or cp437, for CSV only
  --input-encoding ENC
                     how the dossier is written: auto (the default: UTF-8 when it is
                     valid UTF-8 and holds a character beyond ASCII, else CP437),
                     utf-8 or cp437
  --basemap FILE     draw the map page's streets, waters, built-up areas and places from
                     FILE, an OpenStreetMap extract (.osm.pbf or .osm), around the points
  --all              write the records without a position too (GeoJSON, CSV)
  --no-formula-guard write CSV fields as they are; by default a field that starts with
                     =, +, -, @, a tab or a CR gets a leading ' so that no spreadsheet
                     runs it as a formula
  -o, --output FILE  write FILE instead of standard output
  -h, --help         show this text and end
      --version      show the version and end

A record has a position when its Geo<column> line equals its address and its GeoBreite and
GeoLaenge lines hold a latitude and a longitude. Records without one are counted on standard
error; the map lists them beside the map.

Exit status: 0 when the output is written, 1 on any error (a dossier that cannot be read or
whose lines end in LF alone, an unknown format or option, a position out of range, an output
that cannot be written).
)";
}

}  // namespace tarvek::exporter
