#pragma once

#include "driver/platform.h"

namespace tarvek {

/// One whole run of the program on `platform`, from the banner to the last report. Every end
/// of the run comes back here: the normal end (exit status 0), the failed input check (1), the
/// stop after the usage text (2), a fatal error (its failure number) and a break (130). All
/// files are closed on every end. Returns the exit status.
int runTarvek(const Invocation& invocation, Platform& platform);

}  // namespace tarvek
