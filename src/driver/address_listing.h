#pragma once

#include <string>
#include <vector>

#include "driver/run_services.h"

namespace tarvek {

/// The option that lists the addresses a run would send to the geocoder.
inline constexpr std::string_view addressesOption = "--addresses";

/// Whether the command line asks for the address listing: its first argument is
/// `addressesOption`.
bool isAddressListing(const std::vector<std::string>& arguments);

/// "tarvek --addresses COLUMN": reads the dossier as a run over it would, and writes to
/// standard output, one a line, the address of every record a run would send to the geocoder
/// (those whose stored geocoded address differs), as the dossier's bytes, each line ended by an
/// LF. Touches no file and starts nothing: no banner, no interpreter, no appended line, no
/// report on standard output and no key prompt. An address that holds an LF (an ordinary byte
/// of a dossier's line) would not be one line: it is left out, and a line on standard error
/// says so. Every failure is one
/// line on standard error. Returns the exit status: 0; 1 when the input check refuses the
/// dossier; 2 for a command line that names no COLUMN; 130 after a break; else the failure's
/// number.
int listAddresses(const std::vector<std::string>& arguments, RunServices& services);

}  // namespace tarvek
