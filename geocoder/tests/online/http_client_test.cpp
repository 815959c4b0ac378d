// The HTTP client against the stand-in server: what it retries, how long it waits, that the
// total timeout bounds every call, compressed bodies and redirects.
#include "online/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "compressed_body.h"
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

TEST(HttpClient, DecodesCompressedBodiesAndLimitsTheirDecodedSize) {
  const std::string answer = R"([{"lat":"47.1410019","lon":"9.5209154"}])";
  // 5 MB of blanks packs into a few kilobytes: the limit holds on what they unpack to.
  const std::string bomb = "[" + std::string(5 << 20, ' ') + "]";
  const struct {
    std::string encoding;
    std::string body;
    bool taken;
  } cases[] = {
      {"gzip", answer, true},
      {"deflate", answer, true},
      {"gzip", bomb, false},
  };
  for (const auto& c : cases) {
    StandInReply sent{200, testing::compressedBody(c.body, c.encoding)};
    ASSERT_LT(sent.body.size(), 64u << 10);
    sent.headers = {{"Content-Encoding", c.encoding}};
    // A type the server leaves alone, so that the body goes out as compressed here.
    sent.contentType = "application/json; charset=utf-8";
    StandInServer server([&](const ArrivedRequest&) { return sent; });
    HttpClient client;
    const HttpReply reply = client.get(server.url(), quickSettings());
    if (c.taken) {
      EXPECT_EQ(reply.failure, "") << c.encoding;
      EXPECT_EQ(reply.body, c.body) << c.encoding;
    } else {
      EXPECT_EQ(reply.failure, "the answer is larger than 4 MB") << c.encoding;
      EXPECT_TRUE(reply.body.empty());
    }
  }
}

TEST(HttpClient, FollowsRedirectsOnlyToTheSameHostAndAtMostThreeTimes) {
  // Each request to /hops/N is sent on to /hops/N-1, /hops/0 answers; "/away" redirects to
  // what the test puts in `away`.
  std::string away;
  StandInServer server([&](const ArrivedRequest& request) {
    if (request.path == "/away")
      return StandInReply{302, "", {}, 0, {}, false, {{"Location", away}}};
    const int hops = std::stoi(request.path.substr(request.path.rfind('/') + 1));
    if (hops == 0) return StandInReply{200, "[]"};
    return StandInReply{
        301, "", {}, 0, {}, false, {{"Location", "/hops/" + std::to_string(hops - 1)}}};
  });
  const std::string port = server.url().substr(server.url().rfind(':') + 1);
  HttpClient client;
  const struct {
    std::string path;
    std::string target;  // of "/away"
    std::string failure;
    std::size_t requests;
  } cases[] = {
      {"/hops/1", "", "", 2},
      {"/hops/3", "", "", 4},
      {"/hops/4", "", "HTTP status 301 (more than 3 redirects)", 4},
      {"/away", "http://localhost:" + port + "/hops/0",
       "HTTP status 302: redirected to another host (localhost), which is not followed", 1},
      {"/away", "http://127.0.0.2:" + port + "/hops/0",
       "HTTP status 302: redirected to another host (127.0.0.2), which is not followed", 1},
      {"/away", testing::refusingUrl() + "/hops/0",
       "HTTP status 302: redirected to another host (127.0.0.1), which is not followed", 1},
      {"/away", "ftp://127.0.0.1:" + port + "/hops/0",
       "HTTP status 302: redirected from http to ftp, which is not followed", 1},
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    away = c.target;
    const HttpReply reply = client.get(server.url() + c.path, quickSettings());
    EXPECT_EQ(reply.failure, c.failure) << c.path << ' ' << c.target;
    const std::size_t now = server.requests().size();
    EXPECT_EQ(now - before, c.requests) << c.path << ' ' << c.target;
    before = now;
  }
}

TEST(HttpClient, KeepsCredentialsOnTheSameHostOnly) {
  StandInServer other([](const ArrivedRequest&) { return StandInReply{200, "[]"}; });
  StandInServer server([&](const ArrivedRequest& request) {
    if (request.path == "/in")
      return StandInReply{307, "", {}, 0, {}, false, {{"Location", "/here"}}};
    if (request.path == "/out") {
      return StandInReply{307, "", {}, 0, {}, false, {{"Location", other.url() + "/there"}}};
    }
    return StandInReply{200, "[]"};
  });
  const std::string withUser = "http://me:secret@" + server.url().substr(7);
  HttpClient client;
  EXPECT_EQ(client.get(withUser + "/in", quickSettings()).failure, "");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/here");
  EXPECT_EQ(requests[1].authorization, requests[0].authorization);
  EXPECT_NE(requests[1].authorization, "");
  EXPECT_NE(client.get(withUser + "/out", quickSettings()).failure, "");
  EXPECT_TRUE(other.requests().empty());
}

}  // namespace
}  // namespace pelsund
