// pelsund-index: the index builder that "pelsund index" runs. A program of its own, so that
// the libraries it reads extracts with are not loaded by pelsund's protocol calls, where the
// program's start is most of the cost.
#include <string>
#include <vector>

#include "commands/builder_command.h"

int main(int argc, char** argv) {
  return pelsund::runIndex(std::vector<std::string>(argv + 1, argv + argc));
}
