#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelsund {

/// How requests to one server are made.
struct HttpSettings {
  /// The longest wait for a connection to be made.
  std::chrono::milliseconds connectTimeout{5000};
  /// The longest a whole call may take, its retries and their backoff included (but not the
  /// waits for the rate limit's turns).
  std::chrono::milliseconds totalTimeout{20000};
  /// Sent as User-Agent.
  std::string userAgent;
  /// Further headers, "Name: value", each free of control bytes.
  std::vector<std::string> headers;
  /// The wait before the first retry; each further retry waits twice as long, or as long as the
  /// server's Retry-After asks when that is longer.
  std::chrono::milliseconds firstRetryDelay{1000};
};

/// Retries after the first attempt, on connection errors, 429 and 5xx.
inline constexpr int httpRetries = 3;

/// Redirects followed in one call, each to the host of the URL asked (http to https too, never
/// back); one to another host fails the call, so that no credential leaves for another server.
inline constexpr int httpRedirects = 3;

/// The largest answer body taken, counted after a gzip or deflate encoding is undone: far above
/// any real geocoding answer, and small enough that an endless or highly compressed body from a
/// hostile server costs little memory. A larger one fails the call.
inline constexpr std::size_t httpBodyLimit = 4 << 20;

/// The longest wait that a server's Retry-After can ask for; longer ones are taken as this.
inline constexpr std::chrono::seconds longestRetryAfter{3600};

/// The wait before a retry: `backoff`, or the server's Retry-After in seconds when that is
/// longer (negative for none, clamped to `longestRetryAfter`).
std::chrono::milliseconds retryWait(std::chrono::milliseconds backoff, long long retryAfter);

/// The outcome of a call.
struct HttpReply {
  /// The HTTP status of the last attempt, 0 when none got an answer.
  long status = 0;
  std::string body;
  /// Why the call failed: empty when the last attempt got a 2xx answer.
  std::string failure;
  /// How many attempts were made.
  int attempts = 0;
};

/// Called before every attempt of a call, e.g. to wait for the rate limit's turn.
using BeforeAttempt = std::function<void()>;

/// Makes GET requests, reusing its connection from one call to the next. One client serves one
/// thread at a time.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Gets `url` (http or https, checked against the system's CA certificates), retrying as
  /// `HttpSettings` says and following redirects as `httpRedirects` says; a compressed body is
  /// decoded. A body over `httpBodyLimit` fails the call. Never throws for what the network or
  /// the server does.
  HttpReply get(const std::string& url, const HttpSettings& settings,
                const BeforeAttempt& beforeAttempt = {});

 private:
  struct Handle;
  struct Attempt;
  /// One request, with `left` to take at most; its body goes to `reply`, a redirect's target to
  /// the attempt.
  Attempt attempt(const std::string& url, const HttpSettings& settings,
                  std::chrono::steady_clock::duration left, HttpReply& reply);
  std::unique_ptr<Handle> handle_;
};

/// `text` with every byte but the unreserved ones percent-encoded, for a query parameter.
std::string urlEncode(const std::string& text);

}  // namespace pelsund
