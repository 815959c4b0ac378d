#pragma once

#include <string>

namespace tarvek::testsupport {

/// The three banner lines every run starts with, as a redirected console shows them.
inline const std::string bannerBytes =
    "Tarvek - Adding a position to my dossier format.\r\n"
    "Tarvek, the dossier geocoder, Version 1.12 vom 20. Oktober 2007.\r\n"
    "Siehe auch https://tarvek.example.org/\r\n";

/// The failure list of a run that found every address, or had none: its header line alone.
inline const std::string failureHeaderBytes =
    "These adresses could not be geolocated (not complete, wrong or wrong written):\r\n";

/// The report line of failure `message` at location 0000:`address`, with its line ends.
inline std::string reportBytes(const std::string& message, const std::string& address) {
  return "\r\n" + message +
         " in Zeile Keine Zeilennummer in Modul TARVEK   an Adresse 0000:" + address + "\r\n";
}

/// The line on standard error after a run that ended before line `line` of the dossier was
/// copied.
inline std::string incompleteCopyLine(int line) {
  return "tarvek: tarvek.out is incomplete: the run ended before line " + std::to_string(line) +
         " of tarvek.ein was copied; do not use it as the next input\n";
}

/// The line on standard error after a run whose copy could not be written out at its end.
inline const std::string unwrittenCopyLine =
    "tarvek: tarvek.out is incomplete: its last lines could not be written; do not use it as "
    "the next input\n";

}  // namespace tarvek::testsupport
