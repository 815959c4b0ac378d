#pragma once

namespace pelsund {

/// Stops every request to a server not yet sent by this process: a turn being waited for is
/// given up at once and no later one is taken. Safe to call from a signal handler, which does
/// nothing else.
void stopRequests();

/// Whether `stopRequests` was called.
bool requestsStopped();

}  // namespace pelsund
