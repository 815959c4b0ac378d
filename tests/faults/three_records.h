#pragma once

// A dossier of three records, accepted, reused and not found in that order, so that a run
// writes lines to every file; and the directory such a run leaves when nothing disturbs it.

#include <string>

#include "support/console_text.h"
#include "support/directory_state.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {

// Accepted, reused and not found, in that order: every output file gets lines.
inline const std::string threeRecords = crlf(
    "--\n"
    "Name: Rathaus\n"
    "Adresse: Markt 1\n"
    "--\n"
    "Name: Alt\n"
    "Adresse: Ring 3\n"
    "GeoBreite: 52.5\n"
    "GeoLaenge: 13.4\n"
    "Geoadresse: Ring 3\n"
    "--\n"
    "Adresse: Nirgendwo\n"
    "--\n");

/// The directory after an undisturbed run of `threeRecords` with the keys Adresse and Name.
inline DirectoryState completeState() {
  return {
      {"tarvek.ein", threeRecords + "\r\n"},
      {"tarvek.out", crlf("--\n"
                          "Name: Rathaus\n"
                          "Adresse: Markt 1\n"
                          "GeoGenauigkeit: 8\n"
                          "GeoBreite: 51.48\n"
                          "GeoLaenge: 11.97\n"
                          "Geoadresse: Markt 1\n"
                          "--\n"
                          "Name: Alt\n"
                          "Adresse: Ring 3\n"
                          "GeoBreite: 52.5\n"
                          "GeoLaenge: 13.4\n"
                          "Geoadresse: Ring 3\n"
                          "--\n"
                          "Adresse: Nirgendwo\n"
                          "--\n"
                          "--\n")},
      {"tarvek.poi", crlf("11.970,51.480,\"Rathaus Markt 1\"\n13.40,52.50,\"Alt Ring 3\"\n")},
      {"tarvek.bl", crlf("#BL 51.48 11.97 Rathaus \n#BL 52.5 13.4 Alt \n")},
      {"tarvek.non", failureHeaderBytes + crlf("- Nirgendwo (Koordinaten-Code: 602,0,0,0)\n")},
      {"PELSUND.SNG", "602,0,0,0\r\n"},
  };
}

/// The console up to the end of the settings lines of a run with the keys Adresse and Name.
inline const std::string settingsBytes =
    bannerBytes + "Code: adresse (Char's 7)\r\nName: name (Char's 4)\r\n";

/// The answer that makes the first record accepted; the others get "602,0,0,0".
inline constexpr const char* acceptedAddress = "Markt 1";
inline constexpr const char* acceptedAnswer = "200,8,51.48,11.97";

}  // namespace tarvek::testsupport
