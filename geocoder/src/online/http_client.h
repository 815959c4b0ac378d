#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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
  /// The wait before the first retry; each further retry waits twice as long, or as long as the
  /// server's Retry-After asks when that is longer.
  std::chrono::milliseconds firstRetryDelay{1000};
};

/// Retries after the first attempt, on connection errors, 429 and 5xx.
inline constexpr int httpRetries = 3;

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
  /// `HttpSettings` says. Never throws for what the network or the server does.
  HttpReply get(const std::string& url, const HttpSettings& settings,
                const BeforeAttempt& beforeAttempt = {});

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

/// `text` with every byte but the unreserved ones percent-encoded, for a query parameter.
std::string urlEncode(const std::string& text);

/// Why `url` cannot serve as a server's address (it must be http or https with a host), or
/// empty when it can.
std::string urlProblem(const std::string& url);

}  // namespace pelsund
