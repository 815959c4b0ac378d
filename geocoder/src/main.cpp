// pelsund: an offline geocoder. Called as "pelsund ADDRESS /q", it leaves its answer line in
// PELSUND.SNG in the current directory.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "locator.h"
#include "request.h"

namespace {

constexpr const char* answerFile = "PELSUND.SNG";

constexpr const char* usage =
    "Usage: pelsund ADDRESS /q\n"
    "Finds the position of ADDRESS and writes the answer line\n"
    "\"status,accuracy,latitude,longitude\" to PELSUND.SNG in the current directory.\n"
    "Statuses: 200 found, 601 empty address, 602 address unknown, 500 failure.\n"
    "Data: PELSUND_GAZETTEER (default ./pelsund.tsv), PELSUND_TOWNS, PELSUND_TOWN_NAMES.\n"
    "See pelsund(1).\n";

const char* environmentValue(const char* name) { return std::getenv(name); }

bool writeAnswer(const std::string& line) {
  std::ofstream out(answerFile, std::ios::binary | std::ios::trunc);
  out << line;
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << usage;
    return EXIT_SUCCESS;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << "pelsund " << PELSUND_VERSION << '\n';
    return EXIT_SUCCESS;
  }

  const pelsund::Request request = pelsund::readRequest(arguments);
  const pelsund::Answer answer = pelsund::locate(
      request.address, pelsund::dataSourcesFrom(environmentValue), std::cerr);
  const std::string line = pelsund::answerLine(answer);
  if (!writeAnswer(line)) {
    std::cerr << "pelsund: cannot write " << answerFile << ": " << std::strerror(errno) << '\n';
    return EXIT_FAILURE;
  }
  if (!request.quiet) std::cout << line.substr(0, line.size() - 2) << '\n';
  return EXIT_SUCCESS;
}
