// The bare cost of asking a geocoder COUNT times: start PROGRAM with an address and "/q" and
// wait for it, nothing else.
//
//   spawn_loop PROGRAM COUNT
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: spawn_loop PROGRAM COUNT\n");
    return 2;
  }
  char address[] = "Hauptstrasse 1, 10115 Berlin";
  char quiet[] = "/q";
  char* childArguments[] = {argv[1], address, quiet, nullptr};
  const long count = std::strtol(argv[2], nullptr, 10);
  for (long i = 0; i < count; ++i) {
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[1], nullptr, nullptr, childArguments, environ);
    if (error != 0) {
      std::fprintf(stderr, "spawn_loop: cannot start %s (error %d)\n", argv[1], error);
      return 1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0) return 1;
  }
  return 0;
}
