// The HTTP client against the stand-in server: what it retries, how long it waits, and that
// the total timeout bounds every call.
#include "online/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "stand_in_server.h"

namespace pelsund {
namespace {

using namespace std::chrono_literals;
using testing::ArrivedRequest;
using testing::StandInReply;
using testing::StandInServer;
using Clock = std::chrono::steady_clock;

HttpSettings quickSettings() {
  HttpSettings settings;
  settings.userAgent = "pelsund/test (me@example.org)";
  settings.firstRetryDelay = 50ms;
  settings.totalTimeout = 5s;
  return settings;
}

// Replies with the statuses in turn, then 200.
testing::ReplyScript statusesInTurn(std::vector<StandInReply> replies) {
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  return [replies, next](const ArrivedRequest&) {
    const std::size_t i = (*next)++;
    return i < replies.size() ? replies[i] : StandInReply{200, "[]"};
  };
}

std::vector<Clock::duration> gaps(const std::vector<ArrivedRequest>& requests) {
  std::vector<Clock::duration> result;
  for (std::size_t i = 1; i < requests.size(); ++i) {
    result.push_back(requests[i].at - requests[i - 1].at);
  }
  return result;
}

TEST(HttpClient, RetriesServerFailuresWithBackoffUpToThreeTimes) {
  const struct {
    std::vector<StandInReply> replies;
    long status;
    int attempts;
  } cases[] = {
      {{{500, ""}, {503, ""}}, 200, 3},
      {{{502, ""}, {502, ""}, {502, ""}, {502, ""}, {502, ""}}, 502, 4},
      {{{404, ""}}, 404, 1},
      {{{400, ""}, {500, ""}}, 400, 1},
  };
  for (const auto& c : cases) {
    StandInServer server(statusesInTurn(c.replies));
    HttpClient client;
    const HttpReply reply = client.get(server.url() + "/search", quickSettings());
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.attempts, c.attempts);
    EXPECT_EQ(reply.failure.empty(), c.status == 200) << reply.failure;
    const auto waits = gaps(server.requests());
    ASSERT_EQ(waits.size() + 1, static_cast<std::size_t>(c.attempts));
    // 50, 100, 200 ms: each wait twice the one before.
    for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_GE(waits[i], 50ms * (1 << i)) << i;
  }
}

TEST(HttpClient, HonoursRetryAfter) {
  StandInServer server(statusesInTurn({{429, "", 0ms, 1}}));
  HttpClient client;
  const HttpReply reply = client.get(server.url(), quickSettings());
  EXPECT_EQ(reply.status, 200);
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_GE(gaps(server.requests())[0], 1s);
}

TEST(HttpClient, ARetryWaitsForTheBackoffOrTheClampedRetryAfter) {
  const struct {
    long long retryAfter;
    std::chrono::milliseconds wait;
  } cases[] = {
      {-1, 1000ms},
      {0, 1000ms},
      {1, 1000ms},
      {5, 5000ms},
      {3600, 3600s},
      {3601, 3600s},
      {std::numeric_limits<long long>::max(), 3600s},
      {std::numeric_limits<long long>::min(), 1000ms},
  };
  for (const auto& c : cases) EXPECT_EQ(retryWait(1000ms, c.retryAfter), c.wait) << c.retryAfter;
}

TEST(HttpClient, TheTotalTimeoutBoundsEveryCall) {
  HttpSettings settings = quickSettings();
  settings.totalTimeout = 400ms;
  const struct {
    const char* what;
    testing::ReplyScript script;
  } cases[] = {
      {"slow",
       [](const ArrivedRequest&) {
         return StandInReply{200, "[]", 900ms};
       }},
      {"Retry-After beyond the timeout", statusesInTurn({{429, "", 0ms, 30}})},
  };
  for (const auto& c : cases) {
    StandInServer server(c.script);
    HttpClient client;
    const auto start = Clock::now();
    const HttpReply reply = client.get(server.url(), settings);
    EXPECT_LT(Clock::now() - start, 1s) << c.what;
    EXPECT_FALSE(reply.failure.empty()) << c.what;
  }
  // A refused connection is retried until the tries are used up.
  HttpClient client;
  const HttpReply refused = client.get(testing::refusingUrl(), quickSettings());
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.attempts, 4);
  EXPECT_NE(refused.failure.find("onnect"), std::string::npos) << refused.failure;
}

TEST(HttpClient, NamesItselfAndWaitsForEveryAttemptsTurn) {
  StandInServer server(statusesInTurn({{503, ""}}));
  HttpClient client;
  int turns = 0;
  client.get(server.url(), quickSettings(), [&] { ++turns; });
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(server.requests().at(0).userAgent, "pelsund/test (me@example.org)");
}

}  // namespace
}  // namespace pelsund
