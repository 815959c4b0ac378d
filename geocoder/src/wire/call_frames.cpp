#include "wire/call_frames.h"

namespace pelsund {
namespace {

constexpr std::string_view magic = "PLSF";
// More words than any command line holds, so that a count cannot make a reader reserve much.
constexpr std::uint32_t mostWords = 65536;

void putNumber(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

void putText(std::string& out, std::string_view text) {
  putNumber(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

void putWords(std::string& out, const std::vector<std::string>& words) {
  putNumber(out, static_cast<std::uint32_t>(words.size()));
  for (const std::string& word : words) putText(out, word);
}

// Reads a body front to back; any read past its end leaves it failed.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : rest_(body) {}

  bool failed() const { return failed_; }
  bool done() const { return !failed_ && rest_.empty(); }

  std::uint8_t byte() {
    if (rest_.empty()) {
      fail();
      return 0;
    }
    const auto value = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return value;
  }
  std::uint32_t number() {
    if (rest_.size() < 4) {
      fail();
      return 0;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(rest_[i]);
    rest_.remove_prefix(4);
    return value;
  }
  std::string text() {
    const std::uint32_t size = number();
    if (failed_ || size > rest_.size()) {
      fail();
      return {};
    }
    std::string value(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return value;
  }
  std::vector<std::string> words() {
    const std::uint32_t count = number();
    // Each word takes at least its length's four bytes.
    if (failed_ || count > mostWords || count > rest_.size() / 4) {
      fail();
      return {};
    }
    std::vector<std::string> values;
    for (std::uint32_t i = 0; i < count && !failed_; ++i) values.push_back(text());
    return values;
  }

 private:
  void fail() { failed_ = true; }

  std::string_view rest_;
  bool failed_ = false;
};

std::optional<std::string> framed(const std::string& body, std::size_t largest) {
  if (body.size() > largest) return std::nullopt;
  std::string frame(magic);
  putNumber(frame, static_cast<std::uint32_t>(body.size()));
  return frame + body;
}

}  // namespace

std::optional<std::size_t> frameBodySize(std::string_view header, std::size_t largest) {
  if (header.size() != frameHeaderSize || header.substr(0, magic.size()) != magic) {
    return std::nullopt;
  }
  BodyReader reader(header.substr(magic.size()));
  const std::uint32_t size = reader.number();
  if (size > largest) return std::nullopt;
  return size;
}

std::optional<std::string> encodeRequest(const CallRequest& request) {
  if (request.arguments.size() > mostWords || request.environment.size() > mostWords) {
    return std::nullopt;
  }
  std::string body(1, static_cast<char>(request.kind));
  putText(body, request.identity);
  putWords(body, request.arguments);
  putWords(body, request.environment);
  return framed(body, largestRequest);
}

std::optional<CallRequest> decodeRequest(std::string_view body) {
  BodyReader reader(body);
  CallRequest request;
  const std::uint8_t kind = reader.byte();
  if (kind != static_cast<std::uint8_t>(RequestKind::call) &&
      kind != static_cast<std::uint8_t>(RequestKind::stop)) {
    return std::nullopt;
  }
  request.kind = static_cast<RequestKind>(kind);
  request.identity = reader.text();
  request.arguments = reader.words();
  request.environment = reader.words();
  if (!reader.done()) return std::nullopt;
  return request;
}

std::optional<std::string> encodeReply(const CallReply& reply) {
  std::string body(1, static_cast<char>(reply.kind));
  putText(body, reply.answerLine);
  putText(body, reply.diagnostics);
  return framed(body, largestReply);
}

std::optional<CallReply> decodeReply(std::string_view body) {
  BodyReader reader(body);
  CallReply reply;
  const std::uint8_t kind = reader.byte();
  if (kind < static_cast<std::uint8_t>(ReplyKind::answered) ||
      kind > static_cast<std::uint8_t>(ReplyKind::stopping)) {
    return std::nullopt;
  }
  reply.kind = static_cast<ReplyKind>(kind);
  reply.answerLine = reader.text();
  reply.diagnostics = reader.text();
  if (!reader.done()) return std::nullopt;
  return reply;
}

}  // namespace pelsund
