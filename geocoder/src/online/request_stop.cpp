/*
 * Keeps one process-wide flag that is set and never cleared; relaxed order suffices, since no
 * other data is published with it.
 */
#include "online/request_stop.h"

#include <atomic>

namespace pelsund {
namespace {

std::atomic<bool> stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");

}  // namespace

void stopRequests() { stopped.store(true, std::memory_order_relaxed); }

bool requestsStopped() { return stopped.load(std::memory_order_relaxed); }

}  // namespace pelsund
