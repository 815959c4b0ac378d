// Times single calls of a program, as Tarvek makes them: the answer file PELSUND.SNG removed
// from the current directory (outside the timing), the program started with posix_spawn and
// waited for with waitpid, one call after another. A file that is cut to length 0 and written
// again would otherwise be flushed at close on ext4, which measures the file system.
//
//   call_timer CALLS QUERIES -- PROGRAM ARGUMENT... [-- FLOOR ARGUMENT...]
//
// Each call takes the next line of the file QUERIES (from its start again at the end) in
// place of an argument "{}". Prints the median and the 95th percentile in microseconds; with a
// FLOOR command, each call of PROGRAM is followed by one of FLOOR, so that a busy spell of the
// machine stretches both alike, and the floor's median and 95th percentile follow.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The wall time of one call of `command` in microseconds, with "{}" replaced by `query`; a
// negative one when it could not start or failed.
double timeCall(const std::vector<std::string>& command, const std::string& query) {
  std::vector<std::string> words = command;
  for (std::string& word : words) {
    if (word == "{}") word = query;
  }
  std::vector<char*> childArgv;
  for (std::string& word : words) childArgv.push_back(word.data());
  childArgv.push_back(nullptr);
  std::remove("PELSUND.SNG");
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, childArgv[0], nullptr, nullptr, childArgv.data(), environ) != 0) {
    std::perror("call_timer: posix_spawn");
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double micros =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "call_timer: %s failed\n", childArgv[0]);
    return -1;
  }
  return micros;
}

void printMedianAndP95(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double share) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(share * micros.size()))];
  };
  std::printf("%.0f %.0f", at(0.5), at(0.95));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr,
                 "usage: call_timer CALLS QUERIES -- PROGRAM ARGUMENT... [-- FLOOR ARGUMENT...]\n");
    return 2;
  }
  const int calls = std::max(1, std::atoi(argv[1]));
  std::vector<std::string> queries;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) queries.push_back(line);
  }
  if (queries.empty()) queries.emplace_back();
  char** const split =
      std::find_if(argv + 4, argv + argc, [](const char* a) { return std::strcmp(a, "--") == 0; });
  const std::vector<std::string> program(argv + 4, split);
  const std::vector<std::string> floor(split == argv + argc ? split : split + 1, argv + argc);
  if (program.empty() || (split != argv + argc && floor.empty())) {
    std::fprintf(stderr, "call_timer: a command is empty\n");
    return 2;
  }
  std::vector<double> programMicros, floorMicros;
  for (int call = 0; call < calls; ++call) {
    const std::string& query = queries[static_cast<std::size_t>(call) % queries.size()];
    programMicros.push_back(timeCall(program, query));
    if (!floor.empty()) floorMicros.push_back(timeCall(floor, query));
    if (programMicros.back() < 0 || (!floor.empty() && floorMicros.back() < 0)) return 1;
  }
  printMedianAndP95(programMicros);
  if (!floor.empty()) {
    std::printf(" ");
    printMedianAndP95(floorMicros);
  }
  std::printf("\n");
  return 0;
}
