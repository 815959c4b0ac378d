#include "wire/call_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace pelsund {
namespace {

std::string bodyOf(const std::string& frame) { return frame.substr(frameHeaderSize); }

TEST(CallFrames, CarryRequestsAndRepliesWhole) {
  const CallRequest request{RequestKind::call,
                            "pelsund 1 frames 1 service 1:2:3:4",
                            {"Städtle 36,", "9490", "Vaduz", "/q"},
                            {"PELSUND_INDEX=/tmp/a=b.db", "HOME=/root", "XDG_DATA_HOME="}};
  const std::string frame = *encodeRequest(request);
  EXPECT_EQ(frameBodySize(frame.substr(0, frameHeaderSize), largestRequest),
            frame.size() - frameHeaderSize);
  EXPECT_EQ(decodeRequest(bodyOf(frame)), request);
  // Bytes of every value, NUL and line ends among them.
  const CallReply reply{ReplyKind::answered, "200,8,47.1,9.5\r\n",
                        std::string("pelsund: a\0b\n", 13)};
  EXPECT_EQ(decodeReply(bodyOf(*encodeReply(reply))), reply);
  const CallRequest stop{RequestKind::stop, "", {}, {}};
  EXPECT_EQ(decodeRequest(bodyOf(*encodeRequest(stop))), stop);
}

TEST(CallFrames, RefuseWhatIsNotExactlyOneFrame) {
  const std::string good = bodyOf(*encodeRequest({RequestKind::call, "id", {"a", "/q"}, {}}));
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"an unknown kind", std::string(1, '\x07') + good.substr(1)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      // The identity claims more bytes than follow.
      {"a text past the end", std::string("\x01\xff\xff\x00\x00", 5) + "id"},
      // Two thousand million words in a few bytes.
      {"a count past the end", std::string("\x01\x00\x00\x00\x00\xff\xff\xff\x7f", 9)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeRequest(c.body)) << c.what;
  EXPECT_FALSE(decodeReply(""));
  EXPECT_FALSE(decodeReply(std::string(1, '\x05') + std::string(8, '\0')));

  const std::string header = encodeRequest({}).value().substr(0, frameHeaderSize);
  EXPECT_FALSE(frameBodySize("XLSF" + header.substr(4), largestRequest));
  EXPECT_FALSE(frameBodySize(header.substr(0, 7), largestRequest));
  // A length beyond the bound is refused before anything of the body is read.
  EXPECT_FALSE(frameBodySize(std::string("PLSF\x01\x00\x04\x00", 8), largestRequest));
  EXPECT_TRUE(frameBodySize(std::string("PLSF\x00\x00\x04\x00", 8), largestRequest));
}

TEST(CallFrames, AreNotMadeBeyondTheirBounds) {
  CallRequest request;
  request.arguments.assign(1, std::string(largestRequest, 'a'));
  EXPECT_FALSE(encodeRequest(request));
  EXPECT_FALSE(encodeReply({ReplyKind::answered, "", std::string(largestReply, 'x')}));
}

}  // namespace
}  // namespace pelsund
