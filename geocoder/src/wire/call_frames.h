#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// What a client asks of the lookup service.
enum class RequestKind : std::uint8_t { call = 1, stop = 2 };

/// A protocol call handed to the lookup service: who asks (the service it expects), the
/// call's arguments without the program name, and the environment it would run in.
struct CallRequest {
  RequestKind kind = RequestKind::call;
  std::string identity;
  std::vector<std::string> arguments;
  /// "NAME=VALUE" of each variable the lookup may read.
  std::vector<std::string> environment;
  bool operator==(const CallRequest&) const = default;
};

/// How the lookup service replied.
enum class ReplyKind : std::uint8_t {
  /// The answer line and the diagnostics of the call.
  answered = 1,
  /// The service does not make this call (a chain that asks a server, an environment it is not
  /// given): the client runs the lookup itself.
  notServed = 2,
  /// The service is of another build than the client expects; nothing else is said.
  otherVersion = 3,
  /// The service ends, as asked.
  stopping = 4,
};

/// The lookup service's reply.
struct CallReply {
  ReplyKind kind = ReplyKind::notServed;
  std::string answerLine;
  std::string diagnostics;
  bool operator==(const CallReply&) const = default;
};

/// A frame is its header, "PLSF" and the length of its body (four bytes, least significant
/// first), then the body.
inline constexpr std::size_t frameHeaderSize = 8;
/// The largest body of a request: a call's arguments and environment are a few KiB.
inline constexpr std::size_t largestRequest = 256 * 1024;
/// The largest body of a reply: diagnostics beyond it are not served.
inline constexpr std::size_t largestReply = 1024 * 1024;

/// The length of the body that `header` (`frameHeaderSize` bytes) announces, or none when it
/// is no frame's header or announces more than `largest`.
std::optional<std::size_t> frameBodySize(std::string_view header, std::size_t largest);

/// The whole frame of `request`, or none when its body would exceed `largestRequest`.
std::optional<std::string> encodeRequest(const CallRequest& request);
/// The request in a frame's `body`, or none when it is not exactly one.
std::optional<CallRequest> decodeRequest(std::string_view body);

/// The whole frame of `reply`, or none when its body would exceed `largestReply`.
std::optional<std::string> encodeReply(const CallReply& reply);
/// The reply in a frame's `body`, or none when it is not exactly one.
std::optional<CallReply> decodeReply(std::string_view body);

}  // namespace pelsund
