#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/interrupts.h"
#include "files/file_table.h"
#include "platform/process_launcher.h"

namespace tarvek {

/// The geocoder program, looked up on PATH.
inline constexpr std::string_view geocoderProgram = "pelsund";

/// The largest answer file read: an answer is one short line, and a line may not be longer
/// than 32,766 bytes.
inline constexpr std::int64_t maxAnswerSize = 64 * 1024;

/// The file the geocoder writes its answer into: its name in the working directory and the
/// file number it is read under.
struct AnswerFile {
  int number;
  std::string name;
};

/// Runs the geocoder for `address` and waits for it to end. The command "pelsund ADDRESS /q"
/// may hold at most 124 bytes: a longer one ends the run with failure 5 before anything else
/// happens. The answer file `answerName` is removed first, so that an answer left behind by an
/// earlier call never passes for this one. The geocoder is started directly, without a shell, with
/// the arguments `address` and "/q": no byte of the address is ever read as shell syntax. Returns
/// false when the program could not be started, which is no failure in itself. A geocoder that
/// ended by SIGINT notes a break.
bool runGeocoder(ProcessLauncher& launcher, Interrupts& interrupts, FileTable& files,
                 const std::string& answerName, std::string_view address);

}  // namespace tarvek
