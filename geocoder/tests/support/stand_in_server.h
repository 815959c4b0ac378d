#pragma once

// A geocoding server for tests and benchmarks: it listens on 127.0.0.1 at a port the system
// chooses, answers every request as the test tells it, and records when each one arrived.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelsund::testing {

/// What the server sends for one request.
struct StandInReply {
  int status = 200;
  std::string body;
  /// How long the server waits before it answers.
  std::chrono::milliseconds delay{0};
  /// Sent as Retry-After (seconds) when above 0.
  int retryAfter = 0;
  /// Sent as Retry-After as it stands when not empty, instead of `retryAfter`.
  std::string retryAfterText{};
  /// The body is sent again and again, chunked, until the client hangs up.
  bool endless = false;
  /// Further headers, such as Location or Content-Encoding (the body is sent as it stands).
  std::vector<std::pair<std::string, std::string>> headers{};
  /// The body's Content-Type. The server compresses an "application/json" body itself for a
  /// client that accepts gzip.
  std::string contentType = "application/json";
  /// The body is sent once, chunked.
  bool chunked = false;
};

/// The ways a hostile or broken server misbehaves.
enum class Hostility {
  /// 200 and a body that never ends.
  endlessBody,
  /// 200 and 8 MB of blanks, twice the limit, the length announced.
  hugeBody,
  /// 503 and a Retry-After of the largest 64-bit number of seconds.
  hugeRetryAfter,
  /// 503 and a Retry-After that is no time.
  garbageRetryAfter,
  /// Nominatim's form with the position as JSON numbers, null or lists, not as strings.
  numberPositions,
  nullPositions,
  listPositions,
  /// Nominatim's form with a place rank that is no number.
  wordRank,
};

/// What a server that misbehaves as `hostility` says answers to any request.
StandInReply hostileReply(Hostility hostility);

/// One request as it arrived.
struct ArrivedRequest {
  std::chrono::steady_clock::time_point at;
  /// The path, without the query.
  std::string path;
  /// The query parameters, decoded.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string userAgent;
  std::string acceptLanguage{};
  std::string authorization{};

  /// The value of the parameter `name`, empty when it was not sent.
  std::string parameter(const std::string& name) const;
};

using ReplyScript = std::function<StandInReply(const ArrivedRequest&)>;

class StandInServer {
 public:
  /// Starts listening; every request is answered by `script`, called on one of the server's
  /// threads.
  explicit StandInServer(ReplyScript script);
  ~StandInServer();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  /// "http://127.0.0.1:PORT".
  std::string url() const;
  /// Every request so far, in order of arrival.
  std::vector<ArrivedRequest> requests() const;
  /// Replaces the script for the requests to come.
  void setScript(ReplyScript script);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A URL on 127.0.0.1 at which nothing listens, so that connecting is refused.
std::string refusingUrl();

/// One place, to be written in each service's answer format.
struct StandInPlace {
  double latitude = 0;
  double longitude = 0;
  /// ISO 3166 two-letter code, upper case; empty for none.
  std::string countryCode = "DE";
  /// The address parts written with it, each left out when empty.
  std::string houseNumber{};
  std::string street{};
  std::string postcode{};
  std::string town{};
};

/// `at` with the parts of `address` as pelsund reads them (the street and town as their keys):
/// a server's result that found what was asked.
StandInPlace placeAsked(const std::string& address, StandInPlace at);

/// Answer bodies in each service's documented JSON format: Nominatim's jsonv2 list (with
/// "addresstype" and "place_rank"), Photon's and Pelias's GeoJSON feature collections (with
/// "type"/"osm_key"/"osm_value" and "layer"/"match_type"), each place with the address parts it
/// has. `kindFields` are the type fields of each place, as a JSON object text such as
/// {"addresstype":"road","place_rank":26}.
std::string nominatimBody(const std::vector<std::pair<StandInPlace, std::string>>& places);
std::string photonBody(const std::vector<std::pair<StandInPlace, std::string>>& places);
std::string peliasBody(const std::vector<std::pair<StandInPlace, std::string>>& places);

}  // namespace pelsund::testing
