#include "service/lookup_service.h"

#include <utility>

#include "service/served_call.h"
#include "wire/call_frames.h"

namespace pelsund {

LookupService::LookupService(ServiceCalls& calls, std::string folder, std::string identity,
                             ServiceTimes times)
    : calls_(calls), folder_(std::move(folder)), identity_(std::move(identity)), times_(times) {}

int LookupService::run() {
  // The lock decides which of the services started at once serves; the socket of one that was
  // killed is replaced.
  if (!calls_.holdLock(folder_ + "/" + lockName(identity_))) return 0;
  const std::string socket = folder_ + "/" + socketName(identity_);
  const int listener = calls_.listenAt(socket);
  if (listener < 0) return 1;
  for (;;) {
    const int waited = calls_.waitForPeer(listener, times_.quiet);
    if (waited == 0 || calls_.signalled()) break;
    if (waited < 0) continue;
    const int peer = calls_.acceptPeer(listener);
    if (peer < 0) continue;
    const bool stop = serve(peer);
    calls_.closeDescriptor(peer);
    if (stop || calls_.signalled()) break;
  }
  calls_.removeFile(socket);
  calls_.closeDescriptor(listener);
  return 0;
}

bool LookupService::serve(int peer) {
  const auto deadline = ServiceCalls::Clock::now() + times_.peer;
  const std::optional<unsigned> user = calls_.peerUser(peer);
  if (!user || *user != calls_.ownUser()) return false;
  // The caller's current directory comes with the first bytes of its request.
  int directory = -1;
  std::string header, body;
  std::optional<CallRequest> request;
  if (calls_.receive(peer, frameHeaderSize, deadline, header, &directory)) {
    const std::optional<std::size_t> size = frameBodySize(header, largestRequest);
    if (size && calls_.receive(peer, *size, deadline, body, &directory)) {
      request = decodeRequest(body);
    }
  }
  CallReply reply;
  // Any of the user's clients may stop a service, also one of another build.
  if (!request) {
  } else if (request->kind == RequestKind::stop) {
    reply.kind = ReplyKind::stopping;
  } else if (request->identity != identity_) {
    reply.kind = ReplyKind::otherVersion;
  } else {
    reply = answerCall(*request, directory, calls_);
  }
  if (directory >= 0) calls_.closeDescriptor(directory);
  if (!request) return false;
  std::optional<std::string> frame = encodeReply(reply);
  // Diagnostics too long to send: the client runs the call itself and shows them all.
  if (!frame) frame = encodeReply(CallReply{});
  calls_.sendAll(peer, *frame, ServiceCalls::Clock::now() + times_.peer);
  return reply.kind == ReplyKind::stopping;
}

}  // namespace pelsund
