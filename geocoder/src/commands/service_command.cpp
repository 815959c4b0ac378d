#include "commands/service_command.h"

#include <iostream>
#include <thread>

#include "commands/environment.h"
#include "seam/service_calls.h"
#include "wire/call_frames.h"

namespace pelsund {
namespace {

// How long a service may take to end its call and go.
constexpr std::chrono::seconds stopWait{5};

void stopService(ServiceCalls& calls, const std::string& socket, const std::string& lock) {
  const auto deadline = ServiceCalls::Clock::now() + stopWait;
  const int peer = calls.connectTo(socket);
  if (peer >= 0) {
    CallRequest request;
    request.kind = RequestKind::stop;
    std::string header;
    if (calls.sendAll(peer, *encodeRequest(request), deadline)) {
      calls.receive(peer, frameHeaderSize, deadline, header);
    }
    calls.closeDescriptor(peer);
  }
  // The service holds its lock until its process has ended.
  while (!calls.lockIsFree(lock) && ServiceCalls::Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int runService(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1 || arguments[0] != "stop") {
    std::cerr << "usage: pelsund service stop\n";
    return 2;
  }
  ServiceCalls calls;
  const auto folder = calls.serviceFolder(environmentValue("XDG_RUNTIME_DIR"), false);
  if (!folder) return 0;
  constexpr std::string_view suffix = ".socket";
  for (const std::string& name : calls.namesIn(*folder)) {
    if (!name.starts_with("lookup-") || !name.ends_with(suffix)) continue;
    const std::string stem = *folder + "/" + name.substr(0, name.size() - suffix.size());
    stopService(calls, stem + ".socket", stem + ".lock");
  }
  return 0;
}

}  // namespace pelsund
