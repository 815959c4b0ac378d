#include "commands/command_table.h"

#include <iostream>

#include "commands/cache_command.h"
#include "commands/config_command.h"
#include "commands/index_launcher.h"
#include "commands/lookup_command.h"
#include "commands/prefetch_command.h"
#include "commands/service_command.h"

namespace pelsund {
namespace {

int runConfigCommand(const std::vector<std::string>& arguments) {
  if (!arguments.empty()) {
    std::cerr << "usage: " << commandForm("config") << '\n';
    return 2;
  }
  return runConfig();
}

int runIndexCommand(const std::vector<std::string>& arguments) {
  return runIndexBuilder(PELSUND_INDEX_BUILDER, arguments);
}

constexpr Command table[] = {
    {"lookup", "ADDRESS", runLookup},
    {"index", "[--output FILE] [--memory SIZE] EXTRACT...", runIndexCommand},
    {"config", "", runConfigCommand},
    {"cache", "stats|clear|forget ADDRESS", runCache},
    {"prefetch", "[-j N] [FILE]", runPrefetch},
    {"service", "stop", runService},
};

constexpr const char* description =
    "Finds the position of ADDRESS and writes the answer line\n"
    "\"status,accuracy,latitude,longitude\" to PELSUND.SNG in the current directory.\n"
    "Statuses: 200 found, 601 empty address, 602 address unknown, 500 failure.\n"
    "\"lookup\" shows the answer, the source it came from and what it matched.\n"
    "\"index\" builds the address index from OpenStreetMap extracts (.osm.pbf, .osm, .osm.bz2,\n"
    ".osm.gz); data (c) OpenStreetMap contributors, ODbL 1.0. --memory bounds what the build\n"
    "holds (512M, 2G; at least 64M; default a quarter of RAM, at most 2G); the rest goes to\n"
    "temporary files beside the index.\n"
    "Data: PELSUND_GAZETTEER (default ./pelsund.tsv), PELSUND_INDEX (default\n"
    "$XDG_DATA_HOME/pelsund/addresses.db), PELSUND_TOWNS, PELSUND_TOWN_NAMES.\n"
    "The gazetteer file and the towns are indexed into $XDG_CACHE_HOME/pelsund.\n"
    "\"config\" shows the chain of sources in force, \"cache\" the answers of the servers,\n"
    "\"prefetch\" fills that cache for the addresses of FILE, N at a time.\n"
    "Configuration: PELSUND_CONFIG, else $XDG_CONFIG_HOME/pelsund/pelsund.conf.\n"
    "With $XDG_RUNTIME_DIR set, \"ADDRESS /q\" is answered by a lookup service that the first\n"
    "call starts and that ends after a quiet minute; \"service stop\" ends it at once.\n"
    "Exit status: ADDRESS /q 0 when an answer was written, 1 when PELSUND.SNG could not be;\n"
    "lookup 0 found, 1 empty or unknown, 2 a source failed; index 0 built, 1 the build\n"
    "failed; config and cache 0, 1 when unusable; prefetch 0 every address answered, 1 some\n"
    "failed; service 0; 2 wrong arguments, 130 index or prefetch interrupted.\n"
    "See pelsund(1).\n";

}  // namespace

std::span<const Command> commands() { return table; }

const Command* findCommand(std::string_view name) {
  for (const Command& command : table) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string commandForm(std::string_view name) {
  const Command* command = findCommand(name);
  std::string form = "pelsund " + std::string(name);
  if (command != nullptr && !command->synopsis.empty())
    form += " " + std::string(command->synopsis);
  return form;
}

std::string usage() {
  constexpr std::string_view indent = "       ";
  std::string text = "Usage: pelsund ADDRESS /q\n";
  for (const Command& command : table) {
    text += std::string(indent) + commandForm(command.name) + '\n';
  }
  text += std::string(indent) + "pelsund --help | -h | --version\n";
  return text + description;
}

}  // namespace pelsund
