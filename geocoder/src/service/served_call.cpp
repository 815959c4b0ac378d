#include "service/served_call.h"

#include <algorithm>
#include <sstream>

#include "commands/protocol_call.h"
#include "online/server_settings.h"
#include "wire/forwarded_environment.h"

namespace pelsund {
namespace {

// The environment of the call being answered, for `callVariable`, which the chain is given as
// a plain function. The service answers one call at a time.
const std::vector<std::string>* callEnvironment = nullptr;
bool askedForMore = false;

const char* callVariable(const char* name) {
  const std::string_view wanted(name);
  if (!forwardedVariable(wanted)) {
    askedForMore = true;
    return nullptr;
  }
  for (const std::string& entry : *callEnvironment) {
    if (entry.size() > wanted.size() && entry.starts_with(wanted) && entry[wanted.size()] == '=') {
      return entry.c_str() + wanted.size() + 1;
    }
  }
  return nullptr;
}

// Servers are asked by a process of the caller's own: their answers take longer than a start,
// and the service would ask them one call at a time.
bool localSourcesOnly(const ConfiguredChain& chain) {
  return std::none_of(
      chain.sources.begin(), chain.sources.end(),
      [](const SourceDescription& source) { return serviceKind(source.kind).has_value(); });
}

}  // namespace

CallReply answerCall(const CallRequest& request, int directory, ServiceCalls& calls) {
  const Request call = readRequest(request.arguments);
  if (!call.quiet || directory < 0 || !calls.changeDirectory(directory)) return {};
  callEnvironment = &request.environment;
  askedForMore = false;
  std::ostringstream diagnostics;
  const std::optional<std::string> line =
      protocolAnswerLine(call, callVariable, diagnostics, localSourcesOnly);
  callEnvironment = nullptr;
  calls.changeDirectory("/");
  if (!line || askedForMore) return {};
  return {ReplyKind::answered, *line, diagnostics.str()};
}

}  // namespace pelsund
