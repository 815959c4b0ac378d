#include "online/server_source.h"

#include <cmath>
#include <ctime>
#include <thread>

#include "data_error.h"
#include "online/address_check.h"
#include "online/answer_store.h"
#include "online/rate_limiter.h"
#include "online/request_stop.h"
#include "online/server_url.h"
#include "online/service_reply.h"
#include "online/shared_by_path.h"

namespace pelsund {
namespace {

// The public Nominatim server allows one request per second, whatever a configuration says.
constexpr std::string_view publicNominatimHost = "nominatim.openstreetmap.org";
constexpr double publicNominatimRate = 1;

// Null means the key is absent; a key set to an empty text gives a pointer to that text. The
// pointer lasts as long as the map's entry.
const std::string* find(const std::map<std::string, std::string>& settings, const char* key) {
  const auto value = settings.find(key);
  return value != settings.end() ? &value->second : nullptr;
}

// A request in three hours at the least: a slower rate is a mistake, and a far slower one
// would overflow the clock's range.
constexpr double leastRate = 0.0001;
// At this rate the turns lie 100 microseconds apart, and the limiter's block of 10 ms holds 100 of
// them.
constexpr double mostRate = 10000;
// Longer than any server takes to answer; beyond, a wait would overflow the clock's range.
constexpr double leastSeconds = 0.001;
constexpr double mostSeconds = 3600;

std::chrono::milliseconds secondsSetting(const std::map<std::string, std::string>& settings,
                                         const char* key, std::chrono::milliseconds fallback) {
  const std::string* text = find(settings, key);
  if (text == nullptr) return fallback;
  const double seconds = decimalSetting(key, *text, leastSeconds, mostSeconds);
  // Rounded to whole milliseconds, never down to 0: "2.5" gives 2500 and "0.001" gives 1.
  return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

// "14:05:09", in local time.
std::string clockTime(WallClock::time_point at) {
  const std::time_t seconds = WallClock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// The services' paths begin with a slash of their own, as in "/api", so one kept here would be
// doubled. It also gives a server written with and without the slash the same cache key.
std::string withoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

ServerSettings readServerSettings(const std::string& kind,
                                  const std::map<std::string, std::string>& settings) {
  ServerSettings server;
  // The kind must be one that serviceKind knows: the optional is dereferenced unchecked.
  server.kind = *serviceKind(kind);
  const std::string* url = find(settings, "url");
  if (url == nullptr) throw SettingError("", "a " + kind + " source needs a url");
  if (const std::string problem = urlProblem(*url); !problem.empty()) {
    // The message shows the URL through displayUrl, so that a password in it is not printed.
    throw SettingError("url", "url " + displayUrl(*url) + ": " + problem);
  }
  server.url = withoutTrailingSlashes(*url);
  if (const std::string* email = find(settings, "email")) server.email = *email;
  // A line break in the value could end the header and begin another. The cast to unsigned keeps
  // UTF-8 bytes from 0x80 up from comparing as negative and being refused.
  if (const std::string* language = find(settings, "accept-language")) {
    // It may go out as a header.
    if (std::any_of(language->begin(), language->end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
      throw SettingError("accept-language", "accept-language holds a control character");
    }
    server.acceptLanguage = *language;
  }
  if (const std::string* codes = find(settings, "countrycodes")) server.countryCodes = *codes;
  if (const std::string* key = find(settings, "api_key")) {
    if (server.kind != ServiceKind::pelias) {
      throw SettingError("api_key", "only a pelias server takes an api_key");
    }
    server.apiKey = *key;
  }
  if (const std::string* limit = find(settings, "limit")) {
    server.limit = static_cast<int>(wholeSetting("limit", *limit, 1, 50));
  }
  if (const std::string* rate = find(settings, "rate")) {
    server.rate = decimalSetting("rate", *rate, leastRate, mostRate);
  }
  server.http.connectTimeout =
      secondsSetting(settings, "connect_timeout", server.http.connectTimeout);
  server.http.totalTimeout = secondsSetting(settings, "timeout", server.http.totalTimeout);
  server.http.userAgent = userAgent(server.email);
  // Built after the other fields, because searchHeaders is handed the whole of the settings read
  // so far.
  server.http.headers = searchHeaders(server);
  return server;
}

// On the public host a configured rate of 5 becomes 1, while 0.5 stays 0.5: the cap only lowers.
double allowedRate(const ServerSettings& server) {
  // Compared as parsed: case, a trailing dot or a userinfo must not escape the cap.
  if (urlHost(server.url) == publicNominatimHost) return std::min(server.rate, publicNominatimRate);
  return server.rate;
}

std::unique_ptr<Source> makeServerSource(const std::string& kind,
                                         const std::map<std::string, std::string>& settings,
                                         const AnswerCacheOptions& cache) {
  // The cache file holds the turns and the down marks too, so without a path the rate could not be
  // kept across processes.
  if (cache.path.empty()) {
    throw SettingError("", "no directory for the answer cache: set XDG_CACHE_HOME or HOME");
  }
  return std::make_unique<ServerSource>(readServerSettings(kind, settings), cache);
}

// The initialisers rely on the members' order of declaration: server_ comes first, so key_ and
// name_ are made from it and not from the moved-from parameter.
ServerSource::ServerSource(ServerSettings server, AnswerCacheOptions cache)
    : server_(std::move(server)),
      key_(cacheKey(server_)),
      name_(std::string(serviceName(server_.kind)) + ' ' + displayUrl(server_.url)),
      cache_(std::move(cache)) {}

ServerSource::~ServerSource() = default;

std::string ServerSource::cacheKey(const ServerSettings& server) {
  return std::string(serviceName(server.kind)) + ' ' + withoutUserinfo(server.url);
}

std::optional<Finding> ServerSource::lookup(const AddressQuery& query, std::ostream&) {
  if (!answers_) answers_ = sharedByPath<AnswerStore>(cache_.path);
  std::optional<Answer> answer =
      answers_->find(key_, query.normalised, cache_.expiry, WallClock::now());
  std::string note = "cached answer of " + name_;
  if (!answer) {
    answer = ask(query);
    // The clock is read again, since ask() may have waited long for its turn. A not-found answer
    // is stored too, so that the same address is not asked again until it expires.
    answers_->store(key_, query.normalised, *answer, WallClock::now());
    note = "answer of " + name_;
  }
  // Holds for cached and fresh answers alike.
  if (answer->status != Status::found) return std::nullopt;
  Finding finding;
  finding.answer = *answer;
  finding.match.note = note;
  return finding;
}

Answer ServerSource::ask(const AddressQuery& query) {
  if (!client_) {
    client_ = std::make_unique<HttpClient>();
    interval_ = std::chrono::duration_cast<WallClock::duration>(
        std::chrono::duration<double>(1 / allowedRate(server_)));
  }
  if (!turns_) turns_ = sharedByPath<RateLimiter>(cache_.path);
  if (const auto down = turns_->down(key_, WallClock::now())) {
    const std::string reason = name_ + ": not asked: it failed through all its retries a " +
                               "moment ago, and is asked again from " + clockTime(down->until);
    if (down->first) throw DataError(reason + " (said once)");
    throw ToldFailure(reason);
  }
  const HttpReply reply = client_->get(searchUrl(server_, query.utf8), server_.http, [&] {
    if (requestsStopped()) throw DataError(name_ + ": stopped before the request was sent");
    const WallClock::time_point turn = turns_->reserveRequest(key_, interval_, WallClock::now());
    // Waited for in short steps, so that a stop gives the turn up at once.
    while (WallClock::now() < turn) {
      if (requestsStopped()) throw DataError(name_ + ": stopped before the request was sent");
      std::this_thread::sleep_for(
          std::min<WallClock::duration>(turn - WallClock::now(), std::chrono::milliseconds(20)));
    }
  });
  const std::string attempts =
      reply.attempts == 1 ? "" : " (" + std::to_string(reply.attempts) + " attempts)";
  if (!reply.failure.empty()) {
    // No answer, or the server's own failure: the next calls leave it alone for a while.
    if (reply.status == 0 || reply.status == 429 || reply.status >= 500) {
      turns_->markDown(key_, WallClock::now());
    }
    throw DataError(name_ + ": " + reply.failure + attempts);
  }
  try {
    const std::vector<Candidate> candidates = readReply(server_.kind, reply.body);
    return chooseAnswer(candidates, askedAddress(query));
  } catch (const MalformedReply& error) {
    throw DataError(name_ + ": " + error.what());
  }
}

}  // namespace pelsund
