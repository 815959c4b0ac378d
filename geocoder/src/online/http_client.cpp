#include "online/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace pelsund {
namespace {

using Clock = std::chrono::steady_clock;

// curl_global_init is not thread-safe; every client goes through here first.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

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

struct HttpClient::Handle {
  CURL* curl = nullptr;
  ~Handle() { curl_easy_cleanup(curl); }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {
  initialiseCurl();
  handle_->curl = curl_easy_init();
}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::get(const std::string& url, const HttpSettings& settings,
                          const BeforeAttempt& beforeAttempt) {
  HttpReply reply;
  CURL* curl = handle_->curl;
  if (curl == nullptr) {
    reply.failure = "cannot set up an HTTP request";
    return reply;
  }
  const auto deadline = Clock::now() + settings.totalTimeout;
  auto delay = std::chrono::duration_cast<Clock::duration>(settings.firstRetryDelay);
  char error[CURL_ERROR_SIZE];
  for (int attempt = 0;; ++attempt) {
    if (beforeAttempt) beforeAttempt();
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      if (reply.failure.empty()) reply.failure = "no time left for a request";
      return reply;
    }
    curl_easy_reset(curl);
    reply.body.clear();
    error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     std::max(1L, std::min(milliseconds(settings.connectTimeout),
                                           milliseconds(left))));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, milliseconds(left)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(curl);
    ++reply.attempts;
    reply.status = 0;
    curl_off_t retryAfter = -1;
    if (code == CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
      curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter);
      if (reply.status >= 200 && reply.status < 300) {
        reply.failure.clear();
        return reply;
      }
      reply.failure = "HTTP status " + std::to_string(reply.status);
    } else {
      reply.failure = error[0] != '\0' ? error : curl_easy_strerror(code);
    }
    if (attempt == httpRetries || !worthRetrying(code, reply.status)) return reply;
    auto wait = delay;
    if (retryAfter > 0) wait = std::max<Clock::duration>(wait, std::chrono::seconds(retryAfter));
    if (Clock::now() + wait >= deadline) {
      reply.failure += " (no time left for a retry)";
      return reply;
    }
    std::this_thread::sleep_for(wait);
    delay *= 2;
  }
}

std::string urlEncode(const std::string& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
        byte == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0xF];
    }
  }
  return encoded;
}

std::string urlProblem(const std::string& url) {
  CURLU* parsed = curl_url();
  std::string problem;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    problem = "not a URL";
  } else {
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
    if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr ||
        *host == '\0') {
      problem = "the URL names no host";
    } else if (scheme == nullptr ||
               (std::string_view(scheme) != "http" && std::string_view(scheme) != "https")) {
      problem = "the URL is neither http nor https";
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return problem;
}

}  // namespace pelsund
