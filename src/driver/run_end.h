#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "files/file_table.h"

namespace tarvek {

/// The fatal error report: a line end, the message of `failureNumber`, the location
/// (" in Zeile Keine Zeilennummer in Modul TARVEK   an Adresse XXXX:XXXX", the address being
/// `location` in hexadecimal), a line end; then all files closed, the key prompt and
/// `diagnostic` on standard error. Returns the exit status: the failure number.
int reportFatal(Console& console, FileTable& files, int failureNumber, std::uint32_t location,
                const std::string& diagnostic);

/// The stop after the usage text: a line end, then the report with "STOP" as its message.
/// Returns exit status 2.
int stopRun(Console& console, FileTable& files, std::uint32_t location);

/// The end after a break: typed keys discarded, "*Unterbrochen*" at the current position, all
/// files closed, the key prompt. Returns exit status 130.
int reportBreak(Console& console, FileTable& files);

}  // namespace tarvek
