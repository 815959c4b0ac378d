// pelsund: an offline geocoder. Called as "pelsund ADDRESS /q", it leaves its answer line in
// PELSUND.SNG in the current directory; "pelsund lookup ADDRESS" explains an answer to a person.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/protocol_call.h"
#include "sqlite/sqlite.h"

int main(int argc, char** argv) {
  pelsund::skipMemoryCounting();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::cout << pelsund::usage();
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
    if (const pelsund::Command* command = pelsund::findCommand(arguments[0])) {
      return command->run({arguments.begin() + 1, arguments.end()});
    }
  }
  return pelsund::answerProtocolCall(arguments);
}
