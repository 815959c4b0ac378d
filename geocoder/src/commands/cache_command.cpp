#include "commands/cache_command.h"

#include <filesystem>
#include <iostream>

#include "address/normalise.h"
#include "chain/configured_chain.h"
#include "commands/command_table.h"
#include "commands/environment.h"
#include "data_error.h"
#include "online/answer_store.h"
#include "protocol/request.h"

namespace pelsund {

int runCache(const std::vector<std::string>& arguments) {
  const std::string action = arguments.empty() ? "" : arguments[0];
  const bool known = (action == "stats" || action == "clear") ? arguments.size() == 1
                     : action == "forget"                     ? arguments.size() >= 2
                                                              : false;
  if (!known) {
    std::cerr << "usage: " << commandForm("cache") << '\n';
    return 2;
  }
  try {
    const ConfiguredChain chain = configuredChain(environmentValue);
    if (chain.cachePath.empty()) {
      throw DataError("no directory for the answer cache: set XDG_CACHE_HOME or HOME");
    }
    // Asking about the cache does not create one.
    if (!std::filesystem::exists(chain.cachePath)) {
      std::cout << chain.cachePath << ": no answers cached\n";
      return 0;
    }
    AnswerStore cache(chain.cachePath);
    if (action == "stats") {
      const CacheStats stats = cache.stats(chain.expiry, WallClock::now());
      std::cout << chain.cachePath << ":\n"
                << "  " << stats.found << " found, " << stats.notFound << " not found, "
                << stats.expired << " of them expired\n";
    } else if (action == "clear") {
      cache.clear();
      std::cout << chain.cachePath << ": cleared\n";
    } else {
      const std::string address = readRequest({arguments.begin() + 1, arguments.end()}).address;
      std::cout << cache.forget(normaliseAddress(address)) << " answers forgotten\n";
    }
    return 0;
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace pelsund
