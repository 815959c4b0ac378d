// pelsund: an offline geocoder. Called as "pelsund ADDRESS /q", it leaves its answer line in
// PELSUND.SNG in the current directory; "pelsund lookup ADDRESS" explains an answer to a person.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "commands/cache_command.h"
#include "commands/config_command.h"
#include "commands/index_launcher.h"
#include "commands/lookup_command.h"
#include "commands/prefetch_command.h"
#include "commands/protocol_call.h"

namespace {

constexpr const char* usage =
    "Usage: pelsund ADDRESS /q\n"
    "       pelsund lookup ADDRESS\n"
    "       pelsund index [--output FILE] EXTRACT...\n"
    "       pelsund config\n"
    "       pelsund cache stats|clear|forget ADDRESS\n"
    "       pelsund prefetch [-j N] [FILE]\n"
    "       pelsund --help | -h | --version\n"
    "Finds the position of ADDRESS and writes the answer line\n"
    "\"status,accuracy,latitude,longitude\" to PELSUND.SNG in the current directory.\n"
    "Statuses: 200 found, 601 empty address, 602 address unknown, 500 failure.\n"
    "\"lookup\" shows the answer, the source it came from and what it matched.\n"
    "\"index\" builds the address index from OpenStreetMap extracts (.osm.pbf, .osm, .osm.bz2,\n"
    ".osm.gz); data (c) OpenStreetMap contributors, ODbL 1.0.\n"
    "Data: PELSUND_GAZETTEER (default ./pelsund.tsv), PELSUND_INDEX (default\n"
    "$XDG_DATA_HOME/pelsund/addresses.db), PELSUND_TOWNS, PELSUND_TOWN_NAMES.\n"
    "The gazetteer file and the towns are indexed into $XDG_CACHE_HOME/pelsund.\n"
    "\"config\" shows the chain of sources in force, \"cache\" the answers of the servers,\n"
    "\"prefetch\" fills that cache for the addresses of FILE, N at a time.\n"
    "Configuration: PELSUND_CONFIG, else $XDG_CONFIG_HOME/pelsund/pelsund.conf.\n"
    "Exit status: ADDRESS /q 0 when an answer was written, 1 when PELSUND.SNG could not be;\n"
    "lookup 0 found, 1 empty or unknown, 2 a source failed; index 0 built, 1 the build\n"
    "failed; config and cache 0, 1 when unusable; prefetch 0 every address answered, 1 some\n"
    "failed; 2 wrong arguments, 130 index or prefetch interrupted.\n"
    "See pelsund(1).\n";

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
  // A trailing "/q" always marks the protocol call, so that no address is ever taken for a
  // subcommand there.
  const bool protocolSwitch =
      !arguments.empty() && (arguments.back() == "/q" || arguments.back() == "/Q");
  if (!protocolSwitch && !arguments.empty()) {
    // Without "/q" a word that looks like an option is one; taken as an address it would
    // overwrite the answer file with a meaningless answer.
    if (arguments[0].size() > 1 && arguments[0][0] == '-') {
      std::cerr << "pelsund: unknown option " << arguments[0] << "; see pelsund --help\n";
      return 2;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "lookup") return pelsund::runLookup(rest);
    if (arguments[0] == "index") return pelsund::runIndexBuilder(PELSUND_INDEX_BUILDER, rest);
    if (arguments[0] == "config" && rest.empty()) return pelsund::runConfig();
    if (arguments[0] == "cache") return pelsund::runCache(rest);
    if (arguments[0] == "prefetch") return pelsund::runPrefetch(rest);
  }
  return pelsund::answerProtocolCall(arguments);
}
