#pragma once

#include "seam/service_calls.h"
#include "wire/call_frames.h"

namespace pelsund {

/// The reply to the protocol call `request` made in the directory open as `directory`, with
/// the environment the request carries: its answer line and diagnostics, the same bytes as the
/// call would give in a process of its own. Not served: a call that is not quiet ("/q"), a
/// chain that asks a server, a lookup that asks for a variable the client does not hand on, a
/// directory that cannot be entered. The service's current directory is "/" again afterwards.
CallReply answerCall(const CallRequest& request, int directory, ServiceCalls& calls);

}  // namespace pelsund
