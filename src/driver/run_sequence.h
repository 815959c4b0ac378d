#pragma once

#include "driver/run_services.h"
#include "driver/run_settings.h"

namespace tarvek {

/// Everything after start-up: the input check, the settings lines, one empty line appended to
/// the dossier, the pass over the dossier that writes the copy and the lists, the summary, a
/// line on standard error when the records held no line of a key of the run, and "echo on".
/// All files are closed at its end. Returns the exit status: 0, or 1 when the input check
/// refuses the dossier: missing or of 2 bytes or less ("Input file not exists!"), or with LF
/// line ends; a line on standard error then says which and where.
int runSequence(const RunSettings& settings, RunServices& services);

}  // namespace tarvek
