/*
 * Makes GET requests through one reused libcurl handle, whose functions come from the table that
 * `curlLibrary` loads. `HttpClient::get` runs the loop of attempts against a deadline, and
 * `attempt` sets the handle up afresh, performs one transfer and turns its outcome into the
 * reply's status, body and failure text. The error code and Retry-After it returns decide whether
 * and when the loop goes round again. What goes wrong in a transfer is told in
 * `HttpReply::failure`, not thrown.
 */
#include "online/http_client.h"

#include <algorithm>
#include <thread>

#include "online/curl_library.h"

namespace pelsund {
namespace {

using Clock = std::chrono::steady_clock;

// Where a request's body goes: the reply's, up to the limit.
struct BodySink {
  std::string& body;
  bool tooLarge = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* sink) {
  auto& to = *static_cast<BodySink*>(sink);
  const std::size_t bytes = size * count;
  // The body never grows past the limit, so the subtraction cannot wrap. With 4194000 of the
  // 4194304 bytes held, a piece of 304 still fits and one of 305 is refused.
  if (bytes > httpBodyLimit - to.body.size()) {
    // Taking less than was given makes libcurl end the transfer.
    to.tooLarge = true;
    return 0;
  }
  to.body.append(data, bytes);
  return bytes;
}

// The status counts only when the transfer itself succeeded. An oversized body ends in a write
// error, which falls to the default and is not asked for again.
bool worthRetrying(CURLcode code, long status) {
  switch (code) {
    case CURLE_OK:
      return status == 429 || status >= 500;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
      return true;
    default:
      return false;
  }
}

long milliseconds(Clock::duration d) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

// `library` must stay declared before `curl`, whose initialiser calls through it. `curl` may be
// null, which `get` checks before any attempt.
struct HttpClient::Handle {
  const CurlLibrary& library = curlLibrary();
  CURL* curl = library.easyInit();
  // The headers of the settings they were made for: one server's for the life of a client.
  std::vector<std::string> headerTexts;
  curl_slist* headers = nullptr;
  ~Handle() {
    library.slistFreeAll(headers);
    library.easyCleanup(curl);
  }
  // The list stays owned by this handle, because libcurl keeps only the pointer. Replacing it is
  // possible since `attempt` has reset the handle before it calls this.
  curl_slist* headersOf(const HttpSettings& settings) {
    if (settings.headers != headerTexts) {
      library.slistFreeAll(headers);
      headers = nullptr;
      for (const std::string& header : settings.headers) {
        curl_slist* longer = library.slistAppend(headers, header.c_str());
        if (longer == nullptr) break;
        headers = longer;
      }
      headerTexts = settings.headers;
    }
    return headers;
  }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {}

// Defined here, where `Handle` is a complete type, as the `unique_ptr` needs to delete it.
HttpClient::~HttpClient() = default;

struct HttpClient::Attempt {
  CURLcode code = CURLE_OK;
  /// Seconds, negative when the server asked for none.
  curl_off_t retryAfter = -1;
};

HttpClient::Attempt HttpClient::attempt(const std::string& url, const HttpSettings& settings,
                                        Clock::duration left, HttpReply& reply) {
  const CurlLibrary& lib = handle_->library;
  CURL* curl = handle_->curl;
  char error[CURL_ERROR_SIZE];
  // libcurl may fail without writing a message; an empty buffer then selects the general text for
  // the code.
  error[0] = '\0';
  BodySink sink{reply.body};
  reply.body.clear();
  // Drops the options of the previous attempt, pointers to its dead locals included, but keeps
  // live connections for reuse. Every option therefore has to be set again below.
  lib.easyReset(curl);
  lib.easySetopt(curl, CURLOPT_URL, url.c_str());
  lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which would be unsound with several
  // threads. The function is variadic, so numbers must be passed as `long`.
  lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easySetopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
  lib.easySetopt(curl, CURLOPT_HTTPHEADER, handle_->headersOf(settings));
  // At least 1 ms in both timeouts, because libcurl reads 0 as its default or as no limit: 0.4 ms
  // left would be cut to 0 and lift the bound.
  lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                 std::max(1L, std::min(milliseconds(settings.connectTimeout), milliseconds(left))));
  lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, milliseconds(left)));
  lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  lib.easySetopt(curl, CURLOPT_WRITEDATA, &sink);
  lib.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
  Attempt result;
  result.code = lib.easyPerform(curl);
  ++reply.attempts;
  // Clears the status of an earlier attempt, so that a 503 followed by a lost connection does not
  // still read as 503.
  reply.status = 0;
  // Tested before the code, which would only say that writing failed.
  if (sink.tooLarge) {
    reply.body.clear();
    reply.failure = "the answer is larger than " + std::to_string(httpBodyLimit >> 20) + " MB";
  } else if (result.code == CURLE_OK) {
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    lib.easyGetinfo(curl, CURLINFO_RETRY_AFTER, &result.retryAfter);
    reply.failure = reply.status >= 200 && reply.status < 300
                        ? ""
                        : "HTTP status " + std::to_string(reply.status);
  } else {
    reply.failure = error[0] != '\0' ? error : lib.easyStrerror(result.code);
  }
  return result;
}

HttpReply HttpClient::get(const std::string& url, const HttpSettings& settings,
                          const BeforeAttempt& beforeAttempt) {
  HttpReply reply;
  if (handle_->curl == nullptr) {
    reply.failure = "cannot set up an HTTP request";
    return reply;
  }
  auto deadline = Clock::now() + settings.totalTimeout;
  auto backoff = settings.firstRetryDelay;
  // `retry` runs from 0 to `httpRetries`, so at most four attempts are made.
  for (int retry = 0;; ++retry) {
    if (beforeAttempt) {
      // The wait for a turn is not the server's time.
      const auto waitStart = Clock::now();
      beforeAttempt();
      deadline += Clock::now() - waitStart;
    }
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      // After a retry's wait the failure of the last attempt is still there, and says more than
      // the lack of time.
      if (reply.failure.empty()) reply.failure = "no time left for a request";
      return reply;
    }
    const Attempt tried = attempt(url, settings, left, reply);
    if (reply.failure.empty() || retry == httpRetries || !worthRetrying(tried.code, reply.status)) {
      return reply;
    }
    const auto wait = retryWait(backoff, tried.retryAfter);
    // Gives up at once instead of sleeping past the deadline: with 19 s left and a Retry-After of
    // 30, the caller gets the failure now.
    if (wait >= deadline - Clock::now()) {
      reply.failure += " (no time left for a retry)";
      return reply;
    }
    std::this_thread::sleep_for(wait);
    // Doubles the backoff itself, not the wait the server asked for: 1 s, 2 s, 4 s by default.
    backoff *= 2;
  }
}

std::chrono::milliseconds retryWait(std::chrono::milliseconds backoff, long long retryAfter) {
  // Clamped while still in seconds, so the conversion to milliseconds cannot overflow. With a
  // backoff of 1000 ms, -1 gives 1000 ms, 5 gives 5000 ms and 7200 gives 3600000 ms.
  const long long asked = std::clamp<long long>(retryAfter, 0, longestRetryAfter.count());
  return std::max(backoff, std::chrono::milliseconds(std::chrono::seconds(asked)));
}

std::string urlEncode(const std::string& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up could be negative and index outside `hex`. The ranges
    // are spelled out so that the locale has no say.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      encoded += c;
    } else {
      // Each byte is encoded by itself: a space becomes %20, and the two UTF-8 bytes C3 B8 become
      // %C3%B8.
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0xF];
    }
  }
  return encoded;
}

}  // namespace pelsund
