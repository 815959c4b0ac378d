#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "chain/configured_chain.h"
#include "protocol/request.h"

namespace pelsund {

/// Whether a lookup may go on with the chain it was configured.
using ChainCheck = bool (*)(const ConfiguredChain& chain);

/// The answer line of the protocol call `request` from the chain that the environment `lookup`
/// gives configures: the answer, or 500 when the address is too long, the chain cannot be made
/// or its data cannot be read, each failure reported on `diagnostics`. None when `mayUse` (if
/// given) refuses the chain.
std::optional<std::string> protocolAnswerLine(const Request& request,
                                              const char* (*lookup)(const char*),
                                              std::ostream& diagnostics,
                                              ChainCheck mayUse = nullptr);

/// The call "pelsund ADDRESS /q" (`arguments` without the program name): writes the answer
/// line to the answer file, and shows it too without "/q". Returns the exit status: success
/// whatever the answer, failure only when the answer cannot be written.
int answerProtocolCall(const std::vector<std::string>& arguments);

}  // namespace pelsund
