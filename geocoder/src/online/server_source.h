#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data_error.h"
#include "online/answer_cache.h"
#include "online/http_client.h"
#include "online/server_settings.h"
#include "settings/setting_value.h"
#include "sources/source.h"

namespace pelsund {

class AnswerStore;
class RateLimiter;

/// A source that asks a geocoding server, through the answer cache: a cached answer is given
/// without a request; otherwise the server is asked within its rate limit and its found or
/// not-found answer is stored. A server that cannot be reached or answers nonsense throws
/// `DataError`, and nothing is stored.
class ServerSource : public Source {
 public:
  ServerSource(ServerSettings server, AnswerCacheOptions cache);
  ~ServerSource() override;

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

  /// What identifies the server in the cache and the rate limit: the kind and the URL without
  /// its userinfo, so that two sources of one server share both and no credential is stored.
  static std::string cacheKey(const ServerSettings& server);

 private:
  /// The server's answer for `query`, asked within the rate limit.
  Answer ask(const AddressQuery& query);

  ServerSettings server_;
  std::string key_;
  /// The server as messages name it, without its credentials.
  std::string name_;
  AnswerCacheOptions cache_;
  /// Between two requests at the least, set with the client.
  WallClock::duration interval_{};
  // Opened on the first lookup and the first request, so that building a chain costs nothing.
  std::shared_ptr<AnswerStore> answers_;
  std::shared_ptr<RateLimiter> turns_;
  std::unique_ptr<HttpClient> client_;
};

/// The rate that `server` may be asked at: its own, but one request a second at most for the
/// public Nominatim server. Loads libcurl, to parse the host.
double allowedRate(const ServerSettings& server);

/// The server settings of a source of `kind` ("nominatim", "photon" or "pelias") from its
/// settings: "url" (required), "email", "rate", "connect_timeout", "timeout" (seconds, a
/// fraction allowed; 0.001 to 3600), "accept-language", "limit", "countrycodes", "api_key"
/// (pelias only). Other keys are not looked at. Throws `SettingError` for a missing or wrong
/// setting.
ServerSettings readServerSettings(const std::string& kind,
                                  const std::map<std::string, std::string>& settings);

/// The server source of `kind` (a service's) with `settings` (see `readServerSettings`),
/// through the answer cache `cache`. Throws `SettingError` for a missing or wrong setting, or
/// when there is no cache file.
std::unique_ptr<Source> makeServerSource(const std::string& kind,
                                         const std::map<std::string, std::string>& settings,
                                         const AnswerCacheOptions& cache);

}  // namespace pelsund
