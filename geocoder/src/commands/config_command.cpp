#include "commands/config_command.h"

#include <iomanip>
#include <iostream>

#include "chain/configured_chain.h"
#include "commands/environment.h"
#include "data_error.h"
#include "online/server_source.h"
#include "online/server_url.h"

namespace pelsund {
namespace {

double days(std::chrono::seconds lifetime) { return lifetime.count() / 86400.0; }

// The variables that set the files of the default chain, by source kind and setting.
struct SettingVariable {
  const char* kind;
  const char* key;
  const char* variable;
};
constexpr SettingVariable defaultChainVariables[] = {
    {"gazetteer", "path", "PELSUND_GAZETTEER"},
    {"osm-index", "path", "PELSUND_INDEX"},
    {"towns", "library", "PELSUND_TOWNS"},
    {"towns", "names", "PELSUND_TOWN_NAMES"},
};

// " (from $VARIABLE)" when the environment set this setting of the default chain.
std::string variableOrigin(const SourceDescription& source, const std::string& key) {
  for (const SettingVariable& v : defaultChainVariables) {
    if (source.kind == v.kind && key == v.key && environmentValue(v.variable) != nullptr) {
      return std::string(" (from $") + v.variable + ")";
    }
  }
  return {};
}

void showServer(const SourceDescription& source) {
  const ServerSettings server = readServerSettings(source.kind, source.settings);
  std::cout << "       url = " << displayUrl(server.url) << '\n'
            << "       rate = " << allowedRate(server) << " requests per second\n"
            << "       connect_timeout = " << server.http.connectTimeout.count() / 1000.0
            << " s, timeout = " << server.http.totalTimeout.count() / 1000.0 << " s\n"
            << "       limit = " << server.limit << '\n'
            << "       User-Agent: " << server.http.userAgent << '\n';
  for (const char* key : {"accept-language", "countrycodes"}) {
    if (const auto value = source.settings.find(key); value != source.settings.end()) {
      std::cout << "       " << key << " = " << value->second << '\n';
    }
  }
  if (source.settings.count("api_key")) std::cout << "       api_key = (set)\n";
}

}  // namespace

int runConfig() {
  try {
    const ConfiguredChain chain = configuredChain(environmentValue);
    std::cout << "configuration file: " << chain.config.path << " (" << chain.config.origin
              << (chain.fromFile ? ")" : "; not there, so the default chain is in force)") << '\n'
              << "sources, asked in this order:\n";
    bool online = false;
    for (std::size_t i = 0; i < chain.sources.size(); ++i) {
      const SourceDescription& source = chain.sources[i];
      std::cout << "  " << i + 1 << ". " << source.name << ": " << source.kind << ", min_accuracy "
                << source.minAccuracy << " (from " << chain.origins[i] << ")\n";
      if (serviceKind(source.kind)) {
        online = true;
        showServer(source);
        continue;
      }
      for (const auto& [key, value] : source.settings) {
        std::cout << "       " << key << " = " << value
                  << (chain.fromFile ? "" : variableOrigin(source, key)) << '\n';
      }
    }
    std::cout << "answer cache: " << chain.cachePath << '\n'
              << "  found answers count " << days(chain.expiry.found) << " days, not found "
              << days(chain.expiry.notFound) << " days (" << chain.expiryOrigin << ")\n";
    if (!online) std::cout << "no online source: no address leaves this machine\n";
    return 0;
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace pelsund
