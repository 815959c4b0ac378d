#pragma once

#include <csignal>

namespace tarvek {

/// The flag the break signals set.
volatile std::sig_atomic_t& breakSignalFlag() noexcept;

/// Makes SIGINT, SIGTERM and SIGHUP set `breakSignalFlag()` instead of ending the process,
/// so the run ends at its next break check with its files closed; a signal that was ignored
/// when the program started stays ignored. SIGPIPE is ignored, so writing to a closed pipe is
/// an ordinary (ignored) failure of console output.
void installBreakHandlers();

}  // namespace tarvek
