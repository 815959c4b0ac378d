#include "client/lookup_client.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "protocol/answer_file.h"
#include "wire/call_frames.h"
#include "wire/forwarded_environment.h"
#include "wire/service_identity.h"

namespace pelsund {
namespace {

// Long enough for the slowest lookup of local data, indexing a large gazetteer file on its
// first call; a service that takes longer is taken to be stuck, and the call is made here.
constexpr std::chrono::seconds replyWait{60};

const char* variable(char** environment, std::string_view name) {
  for (char** entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      return *entry + name.size() + 1;
    }
  }
  return nullptr;
}

CallRequest requestOf(const std::string& identity, int count, char** arguments,
                      char** environment) {
  CallRequest request;
  request.identity = identity;
  request.arguments.assign(arguments + 1, arguments + count);
  for (char** entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && forwardedVariable(text.substr(0, equals))) {
      request.environment.emplace_back(text);
    }
  }
  return request;
}

// The reply of the service at `peer` to `frame`, sent with the current directory.
std::optional<CallReply> exchange(ServiceCalls& calls, int peer, const std::string& frame) {
  const int directory = calls.openCurrentDirectory();
  if (directory < 0) return std::nullopt;
  const auto deadline = ServiceCalls::Clock::now() + replyWait;
  const bool sent = calls.sendAll(peer, frame, deadline, directory);
  calls.closeDescriptor(directory);
  std::string header, body;
  if (!sent || !calls.receive(peer, frameHeaderSize, deadline, header)) return std::nullopt;
  const std::optional<std::size_t> size = frameBodySize(header, largestReply);
  if (!size || !calls.receive(peer, *size, deadline, body)) return std::nullopt;
  return decodeReply(body);
}

}  // namespace

ClientPrograms clientPrograms(const std::string& self) {
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string folder = self.substr(0, slash + 1) + PELSUND_PROGRAM_FOLDER "/";
  return {folder + "pelsund-lookup", folder + "pelsund-service"};
}

bool serviceMayAnswer(int count, char** arguments) {
  if (count < 2) return false;
  const std::string_view last(arguments[count - 1]);
  return last == "/q" || last == "/Q";
}

std::optional<int> callLookupService(ServiceCalls& calls, const ClientPrograms& programs, int count,
                                     char** arguments, char** environment) {
  const char* runtimeDirectory = variable(environment, "XDG_RUNTIME_DIR");
  if (runtimeDirectory == nullptr || programs.service.empty()) return std::nullopt;
  const std::optional<std::string> folder = calls.serviceFolder(runtimeDirectory, false);
  const std::optional<ProgramStamp> stamp = calls.stampOf(programs.service.c_str());
  if (!stamp) return std::nullopt;
  const std::string identity = serviceIdentity(*stamp);
  const std::optional<std::string> frame =
      encodeRequest(requestOf(identity, count, arguments, environment));
  if (!frame) return std::nullopt;
  const int peer = folder ? calls.connectTo(*folder + "/" + socketName(identity)) : -1;
  if (peer < 0) {
    // No folder yet, no socket, or one that a killed service left: the service makes them.
    const bool absent = !folder || errno == ENOENT || errno == ECONNREFUSED;
    if (absent && calls.serviceFolder(runtimeDirectory, true)) {
      calls.startDetached(programs.service, {programs.service});
    }
    return std::nullopt;
  }
  const std::optional<unsigned> user = calls.peerUser(peer);
  std::optional<CallReply> reply;
  if (user && *user == calls.ownUser()) reply = exchange(calls, peer, *frame);
  calls.closeDescriptor(peer);
  if (!reply || reply->kind != ReplyKind::answered) return std::nullopt;
  calls.showError(reply->diagnostics);
  if (!writeAnswerFile(reply->answerLine)) {
    calls.showError(answerFileFailure(errno));
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace pelsund
