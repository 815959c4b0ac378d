// pelsund's online sources against the stand-in server answering at once: what a cached and
// an uncached answer cost per call next to an answer from the address index, and how much faster
// many requests in flight fill the cache than one at a time (also from a server that takes
// 10 ms for an answer, and next to one pelsund call per address).
//
//   pelsund_online PELSUND EXTRACT WORKDIR CALLS ADDRESSES [--smoke]
//
// EXTRACT is an OpenStreetMap file with the address "Hauptstrasse 1, 9490 Adorf", from which
// pelsund builds the address index that the local answers come from.
//
// Each per-call figure is the best of several rounds of CALLS calls, the kinds taking turns
// within each round. With --smoke the figures are shown but no target is judged.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "address/address_query.h"
#include "online/server_source.h"
#include "stand_in_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pelsund::testing::StandInPlace;
using pelsund::testing::StandInReply;

constexpr int rounds = 5;
const char* const knownAddress = "Hauptstra\xC3\237e 1, 9490 Adorf";

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Runs `arguments` in `dir` and waits for it; standard output and error go to /dev/null.
void runIn(const fs::path& dir, const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "pelsund_online: cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);
}

std::string answerIn(const fs::path& dir) {
  std::ifstream in(dir / "PELSUND.SNG");
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: pelsund_online PELSUND EXTRACT WORKDIR CALLS ADDRESSES [--smoke]\n");
    return 2;
  }
  const std::string pelsund = fs::absolute(argv[1]).string();
  const std::string extract = fs::absolute(argv[2]).string();
  const fs::path work = argv[3];
  const int calls = std::atoi(argv[4]);
  const int addresses = std::atoi(argv[5]);
  const bool smoke = argc > 6 && std::string(argv[6]) == "--smoke";

  // The server's own time per request, measured inside its handler.
  std::atomic<long long> serverNanoseconds = 0, served = 0;
  std::atomic<int> serverDelayMs = 0;
  pelsund::testing::StandInServer server([&](const pelsund::testing::ArrivedRequest& request) {
    const auto start = Clock::now();
    // The house asked for, which the answer's check confirms.
    const std::string body = pelsund::testing::nominatimBody(
        {{pelsund::testing::placeAsked(request.parameter("q"), StandInPlace{47.001, 9.001, "LI"}),
          R"({"addresstype":"house","place_rank":30})"}});
    StandInReply reply{200, body, std::chrono::milliseconds(serverDelayMs.load())};
    serverNanoseconds += std::chrono::nanoseconds(Clock::now() - start).count();
    ++served;
    return reply;
  });

  fs::create_directories(work / "call");
  runIn(work, {pelsund, "index", "--output", (work / "addresses.db").string(), extract});
  {
    std::ofstream(work / "local.conf") << "[source osm]\nkind = index\npath = addresses.db\n";
    std::ofstream(work / "server.conf")
        << "[source server]\nkind = nominatim\nurl = " << server.url() << "\nrate = 10000\n";
  }
  setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  const std::string localConfig = (work / "local.conf").string();
  const std::string serverConfig = (work / "server.conf").string();

  // One call with each configuration first: the cache then holds the known address.
  const auto call = [&](const std::string& config, const std::string& address) {
    setenv("PELSUND_CONFIG", config.c_str(), 1);
    runIn(work / "call", {pelsund, address, "/q"});
  };
  call(localConfig, knownAddress);
  const std::string localAnswer = answerIn(work / "call");
  call(serverConfig, knownAddress);
  if (answerIn(work / "call") != "200,8,47.001000,9.001000" || localAnswer.rfind("200,8,", 0)) {
    std::fprintf(stderr, "pelsund_online: unexpected answers %s / %s\n", localAnswer.c_str(),
                 answerIn(work / "call").c_str());
    return 1;
  }

  Clock::duration local = Clock::duration::max(), cached = local, uncached = local;
  int fresh = 0;
  const auto timeCalls = [&](Clock::duration& best, const std::function<void()>& one) {
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) one();
    best = std::min(best, (Clock::now() - start) / calls);
  };
  for (int r = 0; r < rounds; ++r) {
    timeCalls(local, [&] { call(localConfig, knownAddress); });
    timeCalls(cached, [&] { call(serverConfig, knownAddress); });
    timeCalls(uncached, [&] {
      call(serverConfig, "Hauptstrasse " + std::to_string(++fresh) + ", 80331 M\xC3\xBCnchen");
    });
  }

  // The same uncached lookup inside one process, as prefetch makes it: libcurl is loaded
  // once, and each lookup pays the request, the reading of the answer and the cache.
  pelsund::ServerSettings settings;
  settings.url = server.url();
  settings.rate = 1000000;
  settings.http.userAgent = pelsund::userAgent("");
  pelsund::ServerSource source(settings, {(work / "cache" / "inprocess.db").string(), {}});
  std::ostringstream ignored;
  source.lookup(pelsund::parseAddressQuery("Warm-up 1, M\xC3\xBCnchen"), ignored);
  Clock::duration inProcess = Clock::duration::max();
  const long long servedBefore = served, serverBefore = serverNanoseconds;
  for (int r = 0; r < rounds; ++r) {
    timeCalls(inProcess, [&] {
      source.lookup(pelsund::parseAddressQuery("Nebenstrasse " + std::to_string(++fresh) +
                                               ", 80331 M\xC3\xBCnchen"),
                    ignored);
    });
  }
  const double serverMs =
      (serverNanoseconds - serverBefore) / 1e6 / std::max(1LL, served - servedBefore);

  // Prefetch of new addresses, one request in flight and sixteen: ADDRESSES of them from the
  // server answering at once, a tenth as many from one that takes 10 ms for each answer.
  const auto writeAddresses = [&](const fs::path& file, int count, const char* street) {
    std::ofstream list(file);
    for (int i = 0; i < count; ++i) list << street << ' ' << i << ", 80331 M\xC3\xBCnchen\n";
  };
  writeAddresses(work / "addresses.txt", addresses, "Ringstrasse");
  writeAddresses(work / "slow-addresses.txt", addresses / 10, "Bahnhofstrasse");
  // Each prefetch starts from an empty cache of its own.
  int prefetches = 0;
  const auto prefetch = [&](const char* list, const char* jobs) {
    setenv("XDG_CACHE_HOME", (work / ("prefetch-" + std::to_string(++prefetches))).c_str(), 1);
    setenv("PELSUND_CONFIG", serverConfig.c_str(), 1);
    const auto start = Clock::now();
    runIn(work, {pelsund, "prefetch", "-j", jobs, (work / list).string()});
    return Clock::now() - start;
  };
  // The best of three, taking turns: a prefetch is short enough for a busy spell to spoil one.
  Clock::duration one = Clock::duration::max(), sixteen = one;
  for (int r = 0; r < 3; ++r) {
    one = std::min(one, prefetch("addresses.txt", "1"));
    sixteen = std::min(sixteen, prefetch("addresses.txt", "16"));
  }
  serverDelayMs = 10;
  const auto slowOne = prefetch("slow-addresses.txt", "1");
  const auto slowSixteen = prefetch("slow-addresses.txt", "16");

  const double cachedRatio = milliseconds(cached) / milliseconds(local);
  const double overProcess = milliseconds(uncached) - milliseconds(cached);
  const double overInProcess = milliseconds(inProcess) - serverMs;
  const double speedup = milliseconds(one) / milliseconds(sixteen);
  std::printf(
      "Online sources: the stand-in server answering at once (its own time %.3f ms a request)\n",
      serverMs);
  std::printf("  per call, best of %d rounds of %d calls:\n", rounds, calls);
  std::printf("    %-44s %8.2f ms\n", "answer from the address index", milliseconds(local));
  std::printf("    %-44s %8.2f ms\n", "cached server answer", milliseconds(cached));
  std::printf("    %-44s %8.2f ms\n", "uncached server answer", milliseconds(uncached));
  std::printf("    %-44s %8.2f ms\n", "uncached lookup inside one process",
              milliseconds(inProcess));
  std::printf("  prefetch of %d addresses (best of 3): %.0f ms with -j 1, %.0f ms with -j 16\n",
              addresses, milliseconds(one), milliseconds(sixteen));
  std::printf(
      "  prefetch of %d addresses from a server taking 10 ms: %.0f ms with -j 1, %.0f ms"
      " with -j 16\n",
      addresses / 10, milliseconds(slowOne), milliseconds(slowSixteen));
  std::printf("  %d uncached calls, one process each (from the per-call figure): %.0f ms\n",
              addresses, milliseconds(uncached) * addresses);
  std::printf("Targets%s\n", smoke ? ": judged by the full run only" : "");
  if (!smoke) {
    std::printf("  cached answer: %.2f x the index answer (at most 1.5): %s\n", cachedRatio,
                verdict(cachedRatio <= 1.5));
    std::printf(
        "  uncached lookup inside one process: the server's time + %.2f ms (at most + 2): %s\n",
        overInProcess, verdict(overInProcess <= 2));
    std::printf("  uncached call as its own process: the cached call + %.2f ms (at most + 2): %s\n",
                overProcess, verdict(overProcess <= 2));
    std::printf("  prefetch -j 16: %.1f x faster than -j 1 (at least 10): %s\n", speedup,
                verdict(speedup >= 10));
    const double slowSpeedup = milliseconds(slowOne) / milliseconds(slowSixteen);
    std::printf("  the same from the server taking 10 ms: %.1f x faster (at least 10): %s\n",
                slowSpeedup, verdict(slowSpeedup >= 10));
    const double perProcess = milliseconds(uncached) * addresses / milliseconds(sixteen);
    std::printf("  prefetch -j 16: %.1f x faster than one call per address (at least 10): %s\n",
                perProcess, verdict(perProcess >= 10));
  }
  return 0;
}
