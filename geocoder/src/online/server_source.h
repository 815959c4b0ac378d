#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "chain/source_description.h"
#include "data_error.h"
#include "online/answer_store.h"
#include "online/http_client.h"
#include "online/rate_limiter.h"
#include "online/server_settings.h"
#include "sources/source.h"

namespace pelsund {

/// A source that asks a geocoding server, through the answer cache: a cached answer is given
/// without a request; otherwise the server is asked within its rate limit and its found or
/// not-found answer is stored. A server that cannot be reached or answers nonsense throws
/// `DataError`, and nothing is stored.
class ServerSource : public Source {
 public:
  ServerSource(ServerSettings server, std::string cachePath, CacheExpiry expiry);
  ~ServerSource() override;

  std::optional<Finding> lookup(const AddressQuery& query, std::ostream& diagnostics) override;

  /// What identifies the server in the cache and the rate limit: the kind and the URL, so that
  /// two sources of one server share both.
  static std::string cacheKey(const ServerSettings& server);

 private:
  /// The server's answer for `query`, asked within the rate limit.
  Answer ask(const AddressQuery& query);

  ServerSettings server_;
  std::string key_;
  std::string cachePath_;
  CacheExpiry expiry_;
  // Opened on the first lookup and the first request, so that building a chain costs nothing.
  std::shared_ptr<AnswerStore> answers_;
  std::shared_ptr<RateLimiter> turns_;
  std::unique_ptr<HttpClient> client_;
};

/// A setting of a source that is missing or wrong.
class SettingError : public DataError {
 public:
  SettingError(std::string key, const std::string& reason)
      : DataError(reason), key_(std::move(key)) {}
  /// The key of the setting, empty when the fault lies with no one setting.
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

/// The server settings of a source of `kind` ("nominatim", "photon" or "pelias") from its
/// settings: "url" (required), "email", "rate", "connect_timeout", "timeout" (seconds, a
/// fraction allowed), "accept-language", "limit", "countrycodes" (not for photon), "api_key"
/// (pelias only). Other keys are not looked at. Throws `SettingError` for a missing or wrong
/// setting.
ServerSettings readServerSettings(const std::string& kind,
                                  const std::map<std::string, std::string>& settings);

/// The settings through which a chain hands a server source its cache: the file, and the
/// days that found and not-found answers count.
inline constexpr const char* cachePathSetting = "cache-path";
inline constexpr const char* cacheFoundDaysSetting = "cache-found-days";
inline constexpr const char* cacheNotFoundDaysSetting = "cache-not-found-days";

/// The server source `description` describes (its kind a service's): `readServerSettings`
/// and the cache settings above. Throws `SettingError` for a missing or wrong setting.
std::unique_ptr<Source> makeServerSource(const SourceDescription& description);

}  // namespace pelsund
