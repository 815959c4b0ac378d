// Frames a hostile peer sends the lookup service, or a client reads back: a body is taken as a
// request and as a reply, and one that decodes encodes again to the same bytes, so that no
// reading of a length or a count lets anything through that a writer could not have made.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wire/call_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelsund;
  const std::string body(reinterpret_cast<const char*>(data), size);
  if (const auto request = decodeRequest(body)) {
    const auto frame = encodeRequest(*request);
    if (!frame || frame->substr(frameHeaderSize) != body) std::abort();
  }
  if (const auto reply = decodeReply(body)) {
    const auto frame = encodeReply(*reply);
    if (!frame || frame->substr(frameHeaderSize) != body) std::abort();
  }
  // A header announces at most its bound.
  if (size >= frameHeaderSize) {
    const auto length = frameBodySize(body.substr(0, frameHeaderSize), largestRequest);
    if (length && *length > largestRequest) std::abort();
  }
  return 0;
}
