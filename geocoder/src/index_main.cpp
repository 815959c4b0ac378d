// pelsund-index: the index builder that "pelsund index" runs. A program of its own, so that
// the libraries it reads extracts with are not loaded by pelsund's protocol calls, where the
// program's start is most of the cost.
#include <malloc.h>

#include <string>
#include <vector>

#include "builder_command/builder_command.h"
#include "sqlite/sqlite.h"

int main(int argc, char** argv) {
  // libosmium decodes in a thread for each core, and the C library gives each thread an arena
  // of its own that keeps what it freed: outside the build's --memory budget. Four arenas keep
  // the decoding as fast and hold about 50 MiB less at 4M addresses.
  mallopt(M_ARENA_MAX, 4);
  // The build sets SQLite no memory limit, and the count takes a lock at every allocation.
  pelsund::skipMemoryCounting();
  return pelsund::runIndex(std::vector<std::string>(argv + 1, argv + argc));
}
