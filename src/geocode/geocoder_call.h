#pragma once

#include <string_view>

#include "files/file_table.h"
#include "failure/interrupts.h"
#include "platform/process_launcher.h"

namespace tarvek {

/// The geocoder program, looked up on PATH.
inline constexpr std::string_view geocoderProgram = "pelsund";

/// Runs the geocoder for `address` and waits for it to end. The command "pelsund ADDRESS /q"
/// may hold at most 124 bytes: a longer one ends the run with failure 5 before anything else
/// happens. The answer file is removed first, so that an answer left behind by an earlier call
/// never passes for this one. The geocoder is started directly, without a shell, with the
/// arguments `address` and "/q": no byte of the address is ever read as shell syntax. Returns
/// false when the program could not be started, which is no failure in itself. A geocoder that
/// ended by SIGINT notes a break.
bool runGeocoder(ProcessLauncher& launcher, Interrupts& interrupts, FileTable& files,
                 std::string_view address);

}  // namespace tarvek
