// Times single calls of a program, as Tarvek makes them: the answer file PELSUND.SNG removed
// from the current directory (outside the timing), the program started with posix_spawn and
// waited for with waitpid, one call after another. A file that is cut to length 0 and written
// again would otherwise be flushed at close on ext4, which measures the file system.
//
//   call_timer CALLS QUERIES -- PROGRAM ARGUMENT...
//
// Each call takes the next line of the file QUERIES (from its start again at the end) in
// place of an argument "{}". Prints the median and the 95th percentile in microseconds.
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

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: call_timer CALLS QUERIES -- PROGRAM ARGUMENT...\n");
    return 2;
  }
  const int calls = std::atoi(argv[1]);
  std::vector<std::string> queries;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) queries.push_back(line);
  }
  if (queries.empty()) queries.emplace_back();
  std::vector<double> micros;
  for (int call = 0; call < calls; ++call) {
    std::vector<std::string> words(argv + 4, argv + argc);
    for (std::string& word : words) {
      if (word == "{}") word = queries[static_cast<std::size_t>(call) % queries.size()];
    }
    std::vector<char*> childArgv;
    for (std::string& word : words) childArgv.push_back(word.data());
    childArgv.push_back(nullptr);
    std::remove("PELSUND.SNG");
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, childArgv[0], nullptr, nullptr, childArgv.data(), environ) != 0) {
      std::perror("call_timer: posix_spawn");
      return 1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "call_timer: %s failed\n", childArgv[0]);
      return 1;
    }
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double share) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(share * micros.size()))];
  };
  std::printf("%.0f %.0f\n", at(0.5), at(0.95));
  return 0;
}
