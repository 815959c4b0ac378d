#pragma once

#include "driver/run_services.h"
#include "driver/run_settings.h"

namespace tarvek {

/// Everything after start-up: the input check, the settings lines, one empty line appended to
/// the dossier, the pass over the dossier that writes the copy and the lists, the summary and
/// "echo on". All files are closed at its end. Returns the exit status: 0, or 1 when the
/// dossier holds 2 bytes or less ("Input file not exists!").
int runSequence(const RunSettings& settings, RunServices& services);

}  // namespace tarvek
