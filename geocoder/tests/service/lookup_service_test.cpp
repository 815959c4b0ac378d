// The lookup service's handling of its peers, in this process: who it answers, whom it cuts
// off, and when it ends. Calls it answers are tested with the real programs (service_program_test).
#include "service/lookup_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/scratch_directory.h"
#include "wire/call_frames.h"
#include "wire/service_identity.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The system, but the peer may be made another user's process.
class StrangerCalls : public ServiceCalls {
 public:
  std::optional<unsigned> peerUser(int socket) override {
    if (stranger) return ownUser() + 1;
    return ServiceCalls::peerUser(socket);
  }
  std::atomic<bool> stranger = false;
};

class LookupServiceTest : public ::testing::Test {
 protected:
  LookupServiceTest() { fs::create_directory(folder_); }
  ~LookupServiceTest() override {
    if (serving_.joinable()) {
      ask(stopFrame());
      serving_.join();
    }
  }

  void start(ServiceTimes times) {
    serving_ = std::thread(
        [this, times] { status_ = LookupService(calls_, folder_, identity_, times).run(); });
    for (int i = 0; i < 2000 && !fs::exists(socket_); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(fs::exists(socket_));
  }

  // The reply to `frame`, or none when the service ended the connection without one.
  std::optional<CallReply> ask(const std::string& frame) {
    ServiceCalls client;
    const int peer = client.connectTo(socket_);
    if (peer < 0) return std::nullopt;
    const auto deadline = ServiceCalls::Clock::now() + 5s;
    std::string header, body;
    std::optional<CallReply> reply;
    if (client.sendAll(peer, frame, deadline) &&
        client.receive(peer, frameHeaderSize, deadline, header)) {
      const auto size = frameBodySize(header, largestReply);
      if (size && client.receive(peer, *size, deadline, body)) reply = decodeReply(body);
    }
    client.closeDescriptor(peer);
    return reply;
  }

  static std::string stopFrame() { return *encodeRequest({RequestKind::stop, "any", {}, {}}); }

  void expectEnded() {
    serving_.join();
    EXPECT_EQ(status_, 0);
    EXPECT_FALSE(fs::exists(socket_));
  }

  testing::ScratchDirectory scratch_{"service"};
  const std::string folder_ = (scratch_.path() / "pelsund").string();
  const std::string identity_ = "pelsund test frames 1 service 1:2:3:4";
  const std::string socket_ = folder_ + "/" + socketName(identity_);
  StrangerCalls calls_;
  std::thread serving_;
  int status_ = -1;
};

TEST_F(LookupServiceTest, AnswersOnlyItsOwnUserAndBuild) {
  start({});
  const std::string call =
      *encodeRequest({RequestKind::call, identity_, {"Städtle 36, Vaduz", "/q"}, {}});
  calls_.stranger = true;
  EXPECT_EQ(ask(call), std::nullopt);
  EXPECT_EQ(ask(stopFrame()), std::nullopt);
  calls_.stranger = false;
  const auto other = ask(*encodeRequest({RequestKind::call, identity_ + "0", {"A 1", "/q"}, {}}));
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, (CallReply{ReplyKind::otherVersion, "", ""}));
  // A client of another build may still stop it.
  EXPECT_EQ(ask(stopFrame()), (CallReply{ReplyKind::stopping, "", ""}));
  expectEnded();
}

TEST_F(LookupServiceTest, CutsOffPeersThatSendTooMuchOrTooSlowly) {
  start({60s, 200ms});
  // Announces more than any request holds: cut off before a byte of it is read.
  EXPECT_EQ(ask(std::string("PLSF\xff\xff\xff\x7f", 8) + "x"), std::nullopt);
  // Sends half a header and waits: the next peer is answered once its time is up.
  ServiceCalls client;
  const int slow = client.connectTo(socket_);
  ASSERT_GE(slow, 0);
  ASSERT_TRUE(client.sendAll(slow, "PLSF", ServiceCalls::Clock::now() + 1s));
  const auto before = ServiceCalls::Clock::now();
  EXPECT_EQ(ask(stopFrame()), (CallReply{ReplyKind::stopping, "", ""}));
  EXPECT_LT(ServiceCalls::Clock::now() - before, 2s);
  std::string rest;
  EXPECT_FALSE(client.receive(slow, 1, ServiceCalls::Clock::now() + 1s, rest));
  EXPECT_EQ(errno, ECONNRESET);  // closed by the service, not timed out here
  client.closeDescriptor(slow);
  expectEnded();
}

TEST_F(LookupServiceTest, EndsAfterAQuietSpellAndLeavesOneServicePerBuild) {
  start({300ms, 200ms});
  // One started while it serves finds the lock held and ends at once, leaving it serving.
  EXPECT_EQ(LookupService(calls_, folder_, identity_, {}).run(), 0);
  EXPECT_TRUE(fs::exists(socket_));
  expectEnded();
}

}  // namespace
}  // namespace pelsund
