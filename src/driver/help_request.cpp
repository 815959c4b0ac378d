/*
 * Decides, before a run starts, whether the command line only asks for text or begins with an
 * option the program does not have, and answers it on the console. The optional result steers the
 * caller: a value is the exit status and ends the program there, while nullopt lets `runTarvek` go
 * on to `startUp`. The first argument is checked for an unknown option before the arguments are
 * counted, so the order of the tests settles what a mixed command line gets.
 */
#include "driver/help_request.h"

#include "driver/start_up.h"
#include "text/text.h"

namespace tarvek {

namespace {

/// The help text, one console line each.
constexpr std::string_view helpLines[] = {
    "Usage: tarvek COLUMN [NAME]",
    "       tarvek --addresses COLUMN",
    "       tarvek --help | --version",
    "",
    "Adds geographic positions to the dossier tarvek.ein in the current directory.",
    "COLUMN is the key of the lines that hold a record's postal address, NAME the",
    "optional key of the lines that describe it; keys match without regard to the",
    "case of A to Z. For every record whose address was not geocoded before, the",
    "geocoder pelsund is asked, and an accepted position is added to the record.",
    "",
    "Files, in the current directory (code page 437, CR LF line ends):",
    "  tarvek.ein   the dossier; an empty line is appended to it at every run",
    "  tarvek.out   the dossier with the new positions: the next run's input, once",
    "               the run is complete:  tarvek Adresse && cp tarvek.out tarvek.ein",
    "  tarvek.poi   the POI list: longitude,latitude,\"NAME ADDRESS\"",
    "  tarvek.bl    the #BL list: #BL latitude longitude NAME",
    "  tarvek.non   the addresses without a usable position, with pelsund's answer",
    "  PELSUND.SNG  pelsund's answer for the last address",
    "  tarvek.lck   locked while a run works here; a second run is refused",
    "",
    "An accepted record gets four lines: GeoGenauigkeit (the accuracy), GeoBreite",
    "(latitude), GeoLaenge (longitude) and Geo + COLUMN (e.g. Geoadresse), the",
    "address the position belongs to: a record whose address still equals it is",
    "not sent again.",
    "",
    "Marks: + accepted, ~ too inaccurate (accuracy 5 or less), - not found,",
    "       o geocoded before (the stored position is reused).",
    "",
    "Options:",
    "  --addresses COLUMN  print the addresses a run would send to pelsund, one a",
    "                      line (the dossier's bytes, LF line ends); touches no file",
    "  -h, --help          show this help",
    "  --version           show the version",
    "",
    "Exit status:",
    "  0    the run is complete",
    "  1    tarvek.ein is missing, holds 2 bytes or less, or has LF line ends",
    "  2    no COLUMN, or an unknown option",
    "  130  interrupted (Ctrl+C, SIGTERM, SIGHUP)",
    "  any other: the number of the fatal error that ended the run",
    "",
    "Environment:",
    "  PATH     where pelsund is looked up",
    "  COMSPEC  the command interpreter for \"echo off\" and \"echo on\" (else /bin/sh)",
    "",
    "See tarvek(1) and pelsund(1).",
};

// A lone "-" counts as unknown too. So does "--addresses" when it gets this far: `runTarvek`
// branches off to the address listing first, so it arrives here only when `isAddressListing`
// turned the command line down.
bool isUnknownOption(std::string_view argument) {
  return argument == "/?" || (argument.starts_with("-") && argument != "--help" &&
                              argument != "-h" && argument != "--version");
}

}  // namespace

std::optional<int> answerHelpRequest(const std::vector<std::string>& arguments, Console& console) {
  // Guards the reads of arguments[0] below; an empty command line is left to `startUp`, which
  // shows the usage text.
  if (arguments.empty()) return std::nullopt;
  // Tested before the count, so "-x Name" is refused as well instead of making "-x" the address
  // key.
  if (isUnknownOption(arguments[0])) {
    console.writeDiagnostic("tarvek: unknown option " + arguments[0] + "; see tarvek --help");
    return 2;
  }
  // What is left is a known option or a plain word. With more arguments it is a key: "--help Name"
  // starts a run whose address key is "--help".
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--version") {
    console.showLine(concat("tarvek ", versionText));
    return 0;
  }
  if (arguments[0] != "--help" && arguments[0] != "-h") return std::nullopt;
  for (std::string_view line : helpLines) console.showLine(line);
  return 0;
}

}  // namespace tarvek
