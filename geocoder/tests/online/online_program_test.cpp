// The pelsund binary with online sources, against the stand-in server: what it sends, what it
// caches, how fast it may ask, and how it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_directory.h"
#include "stand_in_server.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ArrivedRequest;
using testing::StandInPlace;
using testing::StandInReply;
using testing::StandInServer;
using Clock = std::chrono::steady_clock;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every address is a house in Berlin, except those holding "Nirgendwo", which are unknown.
StandInReply berlinHouses(const ArrivedRequest& request) {
  if (request.parameter("q").find("Nirgendwo") != std::string::npos) return {200, "[]"};
  return {200, testing::nominatimBody(
                   {{testing::placeAsked(request.parameter("q"), {52.5163, 13.3777, "DE"}),
                     R"({"addresstype":"house","place_rank":30})"}})};
}

struct Outcome {
  int exitStatus = -1;
  std::string answer;  // PELSUND.SNG
  std::string output;
  std::string errors;
  Clock::duration took{};
};

class OnlineProgram : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_ / "home"); }

  void writeFile(const fs::path& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // A configuration of one nominatim source at `url` with `extra` settings.
  void configureServer(const std::string& url, const std::string& extra = "rate = 1000\n") {
    writeFile("pelsund.conf", "[source server]\nkind = nominatim\nurl = " + url +
                                  "\nemail = me@example.org\n" + extra);
  }

  // The environment of a call: a home of its own, the configuration when there is one, and
  // the extra variables given.
  std::vector<std::string> environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env{
        "HOME=" + (dir_ / "home").string(),
        "PATH=" + fs::path(PELSUND_BINARY).parent_path().string() + ":/usr/bin:/bin"};
    if (fs::exists(dir_ / "pelsund.conf")) {
      env.push_back("PELSUND_CONFIG=" + (dir_ / "pelsund.conf").string());
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // Starts `program` with `arguments` in a directory of its own below the scratch directory;
  // standard input from `input` when given.
  pid_t start(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& workDir, const std::vector<std::string>& extraEnvironment = {},
              const std::string& input = "/dev/null") {
    const fs::path work = dir_ / workDir;
    fs::create_directories(work);
    std::vector<std::string> env = environment(extraEnvironment);
    // Everything is made ready before the fork: the server's threads may hold the allocator's
    // lock at that moment, and the child may then only make system calls until it execs.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string output = (work / "stdout.txt").string();
    const std::string errors = (work / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0) {
      const int in = open(input.c_str(), O_RDONLY);
      const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(work.c_str()) != 0 || in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 ||
          dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(127);
      }
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    return child;
  }

  Outcome finish(pid_t child, const std::string& workDir) {
    int status = 0;
    waitpid(child, &status, 0);
    const fs::path work = dir_ / workDir;
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   contents(work / "PELSUND.SNG"),
                   contents(work / "stdout.txt"),
                   contents(work / "stderr.txt"),
                   {}};
  }

  Outcome run(const std::vector<std::string>& arguments,
              const std::vector<std::string>& extraEnvironment = {},
              const std::string& input = "/dev/null") {
    const auto begin = Clock::now();
    Outcome outcome =
        finish(start(PELSUND_BINARY, arguments, "call", extraEnvironment, input), "call");
    outcome.took = Clock::now() - begin;
    return outcome;
  }

  testing::ScratchDirectory scratch_{"online"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(OnlineProgram, SendsNothingAnywhereWithoutAnOnlineSource) {
  // Any HTTP request, wherever it was meant to go, would reach the stand-in as a proxy.
  StandInServer server(berlinHouses);
  const std::vector<std::string> proxies{
      "http_proxy=" + server.url(), "https_proxy=" + server.url(), "ALL_PROXY=" + server.url()};
  EXPECT_EQ(run({"Unter den Linden 6, 10117 Berlin", "/q"}, proxies).answer,
            "200,4,52.524370,13.410530\r\n");
  writeFile("mine.tsv", "Unter den Linden 6, 10117 Berlin\t52.5\t13.4\t9\n");
  writeFile("pelsund.conf", "[source mine]\nkind = gazetteer\npath = mine.tsv\n");
  EXPECT_EQ(run({"Unter den Linden 6, 10117 Berlin", "/q"}, proxies).answer,
            "200,9,52.500000,13.400000\r\n");
  writeFile("addresses.txt", "Unter den Linden 6, 10117 Berlin\n");
  EXPECT_EQ(run({"prefetch", (dir_ / "addresses.txt").string()}, proxies).exitStatus, 0);
  EXPECT_EQ(server.requests().size(), 0u);
  EXPECT_NE(run({"config"}).output.find("no address leaves this machine"), std::string::npos);
}

TEST_F(OnlineProgram, AsksTheServerOnceForEachAddressAndKeepsOnlyRealAnswers) {
  // 0: answers; 1: fails with 500; 2: answers what is not JSON.
  std::atomic<int> failing = 0;
  StandInServer server([&](const ArrivedRequest& request) {
    if (failing == 1) return StandInReply{500, "oops"};
    if (failing == 2) return StandInReply{200, "<html>Bad gateway</html>"};
    return berlinHouses(request);
  });
  configureServer(server.url() + "/geo/", "rate = 1000\nconnect_timeout = 1\ntimeout = 2\n");
  const std::string cp437 =
      "Stra\xE1"
      "e 1, 10117 Berlin";
  const struct {
    std::vector<std::string> arguments;
    const char* answer;
    std::size_t requestsAfter;
  } calls[] = {
      {{cp437, "/q"}, "200,8,52.516300,13.377700\r\n", 1},
      // The same address in UTF-8 and other spellings is the same cached answer.
      {{"STRASSE", "1,", "10117", "BERLIN", "/q"}, "200,8,52.516300,13.377700\r\n", 1},
      {{"Dorfstr. 1, Nirgendwo", "/q"}, "602,0,0,0\r\n", 2},
      {{"Dorfstr. 1, Nirgendwo", "/q"}, "602,0,0,0\r\n", 2},
      // A house in Germany is no answer for an address in Switzerland.
      {{"Bahnhofstr. 1, Z\x81rich, Schweiz", "/q"}, "602,0,0,0\r\n", 3},
      {{"Bahnhofstr. 1, CH-8001 Z\x81rich", "/q"}, "602,0,0,0\r\n", 4},
  };
  for (const auto& c : calls) {
    EXPECT_EQ(run(c.arguments).answer, c.answer) << c.arguments[0];
    EXPECT_EQ(server.requests().size(), c.requestsAfter) << c.arguments[0];
  }
  const ArrivedRequest first = server.requests().at(0);
  EXPECT_EQ(first.path, "/geo/search");
  EXPECT_EQ(first.parameter("q"),
            "Stra\xC3\x9F"
            "e 1, 10117 Berlin");
  EXPECT_EQ(first.userAgent, "pelsund/" PELSUND_VERSION " (me@example.org)");
  EXPECT_EQ(first.parameter("email"), "me@example.org");

  // Nonsense is said on standard error, answered 500 and asked again next time; a server that
  // fails through all its retries is left alone for a minute, which is said once.
  const struct {
    int mode;
    const char* reason;  // "" when nothing is said
    bool asked;
  } failures[] = {
      {2, "the answer is not JSON", true},
      {2, "the answer is not JSON", true},
      {1, "HTTP status 500", true},
      {0, "not asked: it failed through all its retries a moment ago", false},
      {0, "", false},
  };
  for (const auto& c : failures) {
    failing = c.mode;
    const std::size_t before = server.requests().size();
    const Outcome failed = run({"Hauptstr. 9, Berlin", "/q"});
    EXPECT_EQ(failed.answer, "500,0,0,0\r\n");
    if (*c.reason == '\0') {
      EXPECT_EQ(failed.errors, "");
    }
    EXPECT_NE(failed.errors.find(c.reason), std::string::npos) << failed.errors;
    EXPECT_EQ(server.requests().size() > before, c.asked) << c.reason;
  }
  // A minute later.
  sqlite3* db = nullptr;
  sqlite3_open((dir_ / "home" / ".cache" / "pelsund" / "answers.db").c_str(), &db);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE sources_down SET until_us = 0", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  EXPECT_NE(run({"cache", "stats"}).output.find("1 found, 3 not found, 0 of them expired"),
            std::string::npos);
  EXPECT_EQ(run({"cache", "forget", "Strasse 1,", "10117 Berlin"}).output, "1 answers forgotten\n");
  failing = 0;
  EXPECT_EQ(run({cp437, "/q"}).answer, "200,8,52.516300,13.377700\r\n");
  EXPECT_EQ(server.requests().back().parameter("q"),
            "Stra\xC3\x9F"
            "e 1, 10117 Berlin");
}

TEST_F(OnlineProgram, AsksEachServiceInItsOwnForm) {
  // The server answers each service's request in that service's format, and nothing else.
  const StandInPlace vaduz{47.1381654,
                           9.5227332,
                           "LI",
                           "43",
                           "St\xC3\xA4"
                           "dtle",
                           "9490",
                           "Vaduz"};
  StandInPlace street = vaduz;
  street.houseNumber.clear();
  StandInServer server([&](const ArrivedRequest& request) {
    if (request.path == "/search" && !request.parameter("q").empty()) {
      return StandInReply{
          200, testing::nominatimBody({{vaduz, R"({"addresstype":"house","place_rank":30})"}})};
    }
    if (request.path == "/api" && !request.parameter("q").empty()) {
      return StandInReply{200, testing::photonBody({{street, R"({"type":"street"})"}})};
    }
    if (request.path == "/v1/search" && request.parameter("api_key") == "k" &&
        !request.parameter("text").empty()) {
      return StandInReply{200, testing::peliasBody({{vaduz, R"({"layer":"venue"})"}})};
    }
    return StandInReply{404, "{}"};
  });
  const struct {
    const char* kind;
    const char* extra;
    const char* answer;
  } cases[] = {
      {"nominatim", "", "200,8,47.138165,9.522733\r\n"},
      {"photon", "", "200,6,47.138165,9.522733\r\n"},
      {"pelias", "api_key = k\n", "200,9,47.138165,9.522733\r\n"},
  };
  for (const auto& c : cases) {
    writeFile("pelsund.conf", std::string("[source s]\nkind = ") + c.kind +
                                  "\nurl = " + server.url() + "\nrate = 1000\n" + c.extra +
                                  "accept-language = rm\n");
    const Outcome outcome = run({"St\204dtle 43, 9490 Vaduz", "/q"});
    EXPECT_EQ(outcome.answer, c.answer) << c.kind << ": " << outcome.errors;
  }
  // A language that Photon lacks would be refused as lang=; the header falls back.
  const ArrivedRequest photon = server.requests().at(1);
  EXPECT_EQ(photon.path, "/api");
  EXPECT_EQ(photon.acceptLanguage, "rm");
  EXPECT_EQ(photon.parameter("lang"), "");
}

TEST_F(OnlineProgram, AMisconfiguredSourceFailsEveryCallAtOnceWithOneLine) {
  writeFile("mine.tsv", "");
  const struct {
    std::string config;
    const char* reason;
  } cases[] = {
      {"[source s]\nkind = nominatim\nurl = 127.0.0.1:8088\n", "pelsund.conf:3: source s: url"},
      {"[source s]\nkind = geocoder\n", "pelsund.conf:2: unknown kind \"geocoder\""},
      {"[source s]\nkind = gazetteer\npath = missing.tsv\n", "pelsund.conf:3: cannot read"},
      {"[source s]\nkind = photon\nurl = http://h\nrate = 1,5\n", "pelsund.conf:4: source s: rate"},
      {"[source s]\nkind = gazetteer\npath = mine.tsv\nurl = http://h\n",
       "pelsund.conf:4: a gazetteer source takes no url"},
      {"[source s]\nkind = pelias\nurl = http://h\n[cache]\nfound_days = soon\n",
       "pelsund.conf:5: found_days"},
      {"kind = nominatim\n", "pelsund.conf:1: a setting must follow a section header"},
  };
  for (const auto& c : cases) {
    writeFile("pelsund.conf", c.config);
    // Showing the configuration fails the same way.
    const Outcome shown = run({"config"});
    EXPECT_EQ(shown.exitStatus, 1) << c.config;
    EXPECT_NE(shown.errors.find(c.reason), std::string::npos) << shown.errors;
    for (int call = 0; call < 2; ++call) {
      const Outcome outcome = run({"Hauptstr. 1, Berlin", "/q"});
      EXPECT_EQ(outcome.answer, "500,0,0,0\r\n") << c.config;
      EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << outcome.errors;
      EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
          << outcome.errors;
    }
  }
  fs::remove(dir_ / "pelsund.conf");
  const Outcome missing =
      run({"Hauptstr. 1, Berlin", "/q"}, {"PELSUND_CONFIG=" + (dir_ / "nowhere.conf").string()});
  EXPECT_EQ(missing.answer, "500,0,0,0\r\n");
  EXPECT_NE(missing.errors.find("nowhere.conf"), std::string::npos);

  // A server that is not there costs the timeout at most.
  configureServer(testing::refusingUrl(), "timeout = 1\n");
  const Outcome refused = run({"Hauptstr. 1, Berlin", "/q"});
  EXPECT_EQ(refused.answer, "500,0,0,0\r\n");
  EXPECT_LT(refused.took, 3s);
}

TEST_F(OnlineProgram, AHostileServerCostsBoundedTimeAndMemoryAndIsNeverCached) {
  using testing::Hostility;
  const struct {
    Hostility hostility;
    const char* reason;
    std::size_t requests;
  } cases[] = {
      {Hostility::endlessBody, "larger than 4 MB", 1},
      {Hostility::hugeBody, "larger than 4 MB", 1},
      // Asks for more than the timeout leaves: no retry, and no overflow on the way.
      {Hostility::hugeRetryAfter, "no time left for a retry", 1},
      // No time at all: the backoff of 1 s, then no time for the 2 s one.
      {Hostility::garbageRetryAfter, "no time left for a retry", 2},
      {Hostility::numberPositions, "lat is not a string", 1},
      {Hostility::nullPositions, "lat is not a string", 1},
      {Hostility::listPositions, "lat is not a string", 1},
      {Hostility::wordRank, "place_rank is not a rank", 1},
  };
  for (const auto& c : cases) {
    StandInServer server([&](const ArrivedRequest&) { return testing::hostileReply(c.hostility); });
    configureServer(server.url(), "rate = 1000\ntimeout = 2.5\n");
    const Outcome outcome = run({"Hauptstr. 1, Berlin", "/q"});
    const int what = static_cast<int>(c.hostility);
    EXPECT_EQ(outcome.answer, "500,0,0,0\r\n") << what;
    EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << what << outcome.errors;
    // Within the timeout, and a little for the start of the program on a busy machine.
    EXPECT_LT(outcome.took, 3500ms) << what;
    EXPECT_EQ(server.requests().size(), c.requests) << what;
    EXPECT_NE(run({"cache", "stats"}).output.find("0 found, 0 not found"), std::string::npos)
        << what;
  }
}

TEST_F(OnlineProgram, APasswordInTheUrlIsNeverStoredOrPrinted) {
  std::atomic<bool> failing = false;
  StandInServer server([&](const ArrivedRequest& request) {
    return failing ? StandInReply{500, "oops"} : berlinHouses(request);
  });
  const std::string hostAndPort = server.url().substr(std::string("http://").size());
  configureServer("http://alice:S3cretPass@" + hostAndPort, "rate = 1000\ntimeout = 1\n");
  EXPECT_EQ(run({"Hauptstr. 1, Berlin", "/q"}).answer, "200,8,52.516300,13.377700\r\n");
  failing = true;
  const Outcome failed = run({"Hauptstr. 2, Berlin", "/q"});
  EXPECT_NE(failed.errors.find("nominatim http://***@" + hostAndPort + ": HTTP status 500"),
            std::string::npos)
      << failed.errors;
  const Outcome config = run({"config"});
  EXPECT_NE(config.output.find("url = http://***@" + hostAndPort), std::string::npos)
      << config.output;
  configureServer("http://alice:S3cretPass@/", "");
  const Outcome wrong = run({"Hauptstr. 2, Berlin", "/q"});
  EXPECT_NE(wrong.errors.find("url http://***@/: the URL names no host"), std::string::npos)
      << wrong.errors;
  for (const std::string& printed :
       {failed.errors, config.output, config.errors, wrong.errors, wrong.output}) {
    EXPECT_EQ(printed.find("S3cretPass"), std::string::npos) << printed;
  }
  // Nor does any file of the cache hold it, its write-ahead log included.
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = contents(entry.path());
    EXPECT_EQ(bytes.find("S3cretPass"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("alice"), std::string::npos) << entry.path();
  }
  EXPECT_GE(files, 1);
}

TEST_F(OnlineProgram, TheRateLimitHoldsAcrossProcessesAtOnce) {
  StandInServer server(berlinHouses);
  configureServer(server.url(), "rate = 5\n");
  constexpr int processes = 6;
  const auto started = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int i = 0; i < processes; ++i) {
    children.push_back(start(PELSUND_BINARY, {"Hauptstr. " + std::to_string(i) + ", Berlin", "/q"},
                             "call" + std::to_string(i)));
  }
  for (int i = 0; i < processes; ++i) {
    EXPECT_EQ(finish(children[i], "call" + std::to_string(i)).answer,
              "200,8,52.516300,13.377700\r\n");
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), static_cast<std::size_t>(processes));
  // Turns 200 ms apart from the first, taken after the start. A busy machine may send a
  // request late, so that it comes close to the next one, but never before its turn: the
  // k-th to arrive comes k turns after the start at the earliest. Without the limit they would
  // all arrive within a few milliseconds.
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  for (const auto& request : requests) arrivals.push_back(request.at);
  std::sort(arrivals.begin(), arrivals.end());
  for (std::size_t k = 1; k < arrivals.size(); ++k) {
    EXPECT_GE(arrivals[k] - started, static_cast<int>(k) * 200ms) << k;
  }
}

TEST_F(OnlineProgram, AnInterruptedPrefetchKeepsTheAnswersItGot) {
  StandInServer server([](const ArrivedRequest& request) {
    std::this_thread::sleep_for(100ms);
    return berlinHouses(request);
  });
  configureServer(server.url());
  std::string addresses;
  for (int i = 0; i < 50; ++i) addresses += "Hauptstr. " + std::to_string(i) + ", Berlin\n";
  writeFile("addresses.txt", addresses);
  const pid_t prefetch = start(PELSUND_BINARY, {"prefetch", "-j", "2"}, "prefetch", {},
                               (dir_ / "addresses.txt").string());
  // Once the first request has arrived, the run is under way.
  for (int wait = 0; wait < 500 && server.requests().empty(); ++wait) {
    std::this_thread::sleep_for(10ms);
  }
  kill(prefetch, SIGINT);
  const Outcome interrupted = finish(prefetch, "prefetch");
  EXPECT_EQ(interrupted.exitStatus, 130) << interrupted.errors;
  const std::size_t asked = server.requests().size();
  EXPECT_LT(asked, 50u);
  EXPECT_NE(run({"cache", "stats"}).output.find(std::to_string(asked) + " found"),
            std::string::npos);
}

TEST_F(OnlineProgram, PrefetchFillsTheCacheManyAtATimeSoThatATarvekRunAsksNothing) {
  std::atomic<int> inFlight = 0, mostInFlight = 0;
  StandInServer server([&](const ArrivedRequest& request) {
    const int now = ++inFlight;
    int most = mostInFlight;
    while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(100ms);
    --inFlight;
    return berlinHouses(request);
  });
  configureServer(server.url());
  // The addresses of the demo dossier, as "tarvek --addresses Adresse" gives them: CP437 with
  // CR LF. A repeated line, a UTF-8 spelling of one of them and an empty line are asked once.
  const std::string dossier = contents(fs::path(PELSUND_EXAMPLES) / "demo.ein");
  std::string addresses;
  std::size_t count = 0;
  const std::string key = "\r\nAdresse: ";
  for (auto at = dossier.find(key); at != std::string::npos; at = dossier.find(key, at + 1)) {
    const auto begin = at + key.size();
    addresses += dossier.substr(begin, dossier.find('\r', begin) - begin) + "\r\n";
    ++count;
  }
  addresses +=
      "Marienplatz 8, 80331 M\xC3\xBCnchen\n\r\n" + addresses.substr(0, addresses.find('\n') + 1);
  writeFile("addresses.txt", addresses);

  const Outcome prefetch = run({"prefetch", "-j", "8"}, {}, (dir_ / "addresses.txt").string());
  EXPECT_EQ(prefetch.exitStatus, 0) << prefetch.errors;
  EXPECT_EQ(server.requests().size(), count);
  EXPECT_GE(mostInFlight, 4);
  EXPECT_NE(prefetch.output.find(std::to_string(count) + " addresses: "), std::string::npos)
      << prefetch.output;

  // The run itself then takes every answer from the cache.
  fs::create_directories(dir_ / "run");
  fs::copy_file(fs::path(PELSUND_EXAMPLES) / "demo.ein", dir_ / "run" / "tarvek.ein");
  const Outcome tarvek = finish(start(TARVEK_BINARY, {"Adresse", "Name"}, "run"), "run");
  EXPECT_EQ(tarvek.exitStatus, 0) << tarvek.output;
  EXPECT_NE(contents(dir_ / "run" / "tarvek.out").find("GeoBreite: 52.516300"), std::string::npos);
  EXPECT_EQ(server.requests().size(), count);

  EXPECT_EQ(run({"prefetch", "-j", "0"}).exitStatus, 2);
}

// A signal stops the waits for turns at once: with 8 workers and a turn every 2 s, waiting them
// out took 16 s and sent a request for each.
TEST_F(OnlineProgram, AStoppedPrefetchSendsNothingMoreAndEndsAtOnce) {
  StandInServer server(berlinHouses);
  configureServer(server.url(), "rate = 0.5\n");
  std::string addresses;
  for (int i = 0; i < 20; ++i) addresses += "Hauptstr. " + std::to_string(i) + ", Berlin\n";
  writeFile("addresses.txt", addresses);
  for (const int signal : {SIGTERM, SIGINT}) {
    fs::remove(dir_ / "home" / ".cache" / "pelsund" / "answers.db");
    const std::size_t before = server.requests().size();
    const pid_t prefetch = start(PELSUND_BINARY, {"prefetch", "-j", "8"}, "prefetch", {},
                                 (dir_ / "addresses.txt").string());
    for (int wait = 0; wait < 500 && server.requests().size() == before; ++wait) {
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(100ms);  // the other workers wait for their turns
    const auto signalled = Clock::now();
    kill(prefetch, signal);
    const Outcome stopped = finish(prefetch, "prefetch");
    EXPECT_LT(Clock::now() - signalled, 5s) << signal;
    EXPECT_EQ(stopped.exitStatus, 130) << stopped.errors;
    for (const ArrivedRequest& request : server.requests()) EXPECT_LT(request.at, signalled);
  }
}

// The turns a killed or stopped prefetch reserved are given back: after one of 16 workers at a
// rate of one a second, the next call waited 15 s for turns that nobody would use. Ended at
// various moments of its reservations.
TEST_F(OnlineProgram, TheTurnsOfAKilledPrefetchAreGivenBack) {
  StandInServer server(berlinHouses);
  configureServer(server.url(), "rate = 1\n");
  std::string addresses;
  for (int i = 0; i < 16; ++i) addresses += "Hauptstr. " + std::to_string(i) + ", Berlin\n";
  writeFile("addresses.txt", addresses);
  const int signals[] = {SIGKILL, SIGKILL, SIGKILL, SIGINT, SIGTERM};
  for (int round = 0; round < 5; ++round) {
    fs::remove(dir_ / "home" / ".cache" / "pelsund" / "answers.db");
    const std::size_t before = server.requests().size();
    const pid_t prefetch = start(PELSUND_BINARY, {"prefetch", "-j", "16"}, "prefetch", {},
                                 (dir_ / "addresses.txt").string());
    for (int wait = 0; wait < 500 && server.requests().size() == before; ++wait) {
      std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50 * (round % 3)));
    kill(prefetch, signals[round]);
    finish(prefetch, "prefetch");
    const Outcome call = run({"Marktplatz " + std::to_string(round) + ", Berlin", "/q"});
    EXPECT_EQ(call.answer, "200,8,52.516300,13.377700\r\n") << call.errors;
    EXPECT_LT(call.took, 3s) << round;
  }
}

// A line longer than any address is refused with a line and counted as failed, and the lines
// around it are looked up; one of 512 MiB was once read whole, and its reading died short of
// memory.
TEST_F(OnlineProgram, APrefetchRefusesALineLongerThanAnAddress) {
  StandInServer server(berlinHouses);
  configureServer(server.url());
  writeFile("addresses.txt",
            "Hauptstr. 1, Berlin\r\n" + std::string(4 << 20, 'a') + "\r\nHauptstr. 2, Berlin\n");
  const Outcome prefetch = run({"prefetch", (dir_ / "addresses.txt").string()});
  EXPECT_EQ(prefetch.exitStatus, 1);
  EXPECT_EQ(prefetch.errors,
            "pelsund: prefetch: line 2 is 4194304 bytes long, more than 1024; not looked up\n");
  EXPECT_EQ(prefetch.output, "3 addresses: 2 found, 0 not found, 1 failed\n");
  EXPECT_EQ(server.requests().size(), 2u);
}

// An answer that never reached the file is not reported as kept: each batch that cannot be
// written (here refused by a trigger, as a full disk refuses it) is a failure of its answers.
TEST_F(OnlineProgram, APrefetchCountsOnlyTheAnswersThatReachedTheFile) {
  StandInServer server(berlinHouses);
  configureServer(server.url());
  writeFile("one.txt", "Hauptstr. 1, Berlin\n");
  ASSERT_EQ(run({"prefetch"}, {}, (dir_ / "one.txt").string()).exitStatus, 0);
  const fs::path cache = dir_ / "home" / ".cache" / "pelsund" / "answers.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cache.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER full BEFORE INSERT ON answers WHEN NEW.address LIKE "
                         "'%nirgendwo%' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::string addresses;
  for (int i = 0; i < 250; ++i) addresses += "Hauptstr. " + std::to_string(i + 2) + ", Berlin\n";
  addresses += "Nirgendwo 1\n";
  writeFile("addresses.txt", addresses);

  const Outcome prefetch = run({"prefetch", "-j", "4"}, {}, (dir_ / "addresses.txt").string());
  EXPECT_EQ(prefetch.exitStatus, 1);
  EXPECT_NE(prefetch.errors.find("database or disk is full; "), std::string::npos)
      << prefetch.errors;
  EXPECT_NE(prefetch.errors.find("answers were not kept"), std::string::npos) << prefetch.errors;
  // What the summary calls found is what the file holds, the first call's answer besides.
  const std::string summary = prefetch.output;
  const std::size_t found = std::stoul(summary.substr(summary.find(": ") + 2));
  EXPECT_LT(found, 250u) << summary;
  EXPECT_NE(run({"cache", "stats"}).output.find("  " + std::to_string(found + 1) + " found, 0 not"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find(", 0 not found, " + std::to_string(251 - found) + " failed"),
            std::string::npos)
      << summary;
}

// A server that fails through all its retries is left alone by the next lookups of a prefetch,
// which says so once: 40 addresses cost one failing call each before.
TEST_F(OnlineProgram, APrefetchSkipsAServerThatIsDownAndSaysSoOnce) {
  StandInServer server([](const ArrivedRequest&) { return StandInReply{503, "busy"}; });
  configureServer(server.url(), "rate = 1000\ntimeout = 1\n");
  std::string addresses;
  for (int i = 0; i < 40; ++i) addresses += "Hauptstr. " + std::to_string(i) + ", Berlin\n";
  writeFile("addresses.txt", addresses);
  const Outcome prefetch = run({"prefetch", "-j", "2"}, {}, (dir_ / "addresses.txt").string());
  EXPECT_EQ(prefetch.exitStatus, 1);
  EXPECT_NE(prefetch.output.find("40 addresses: 0 found, 0 not found, 40 failed"),
            std::string::npos)
      << prefetch.output;
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (auto at = prefetch.errors.find(text); at != std::string::npos;
         at = prefetch.errors.find(text, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("(said once)"), 1u) << prefetch.errors;
  EXPECT_LE(count("HTTP status 503"), 2u) << prefetch.errors;
  EXPECT_LE(server.requests().size(), 4u);
  EXPECT_LT(prefetch.took, 5s);
}

}  // namespace
}  // namespace pelsund
