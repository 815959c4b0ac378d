#include "online/http_client.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "online/curl_library.h"

namespace pelsund {
namespace {

using Clock = std::chrono::steady_clock;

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
  const CurlLibrary& library = curlLibrary();
  CURL* curl = library.easyInit();
  ~Handle() { library.easyCleanup(curl); }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::get(const std::string& url, const HttpSettings& settings,
                          const BeforeAttempt& beforeAttempt) {
  HttpReply reply;
  const CurlLibrary& lib = handle_->library;
  CURL* curl = handle_->curl;
  if (curl == nullptr) {
    reply.failure = "cannot set up an HTTP request";
    return reply;
  }
  auto deadline = Clock::now() + settings.totalTimeout;
  auto delay = std::chrono::duration_cast<Clock::duration>(settings.firstRetryDelay);
  char error[CURL_ERROR_SIZE];
  for (int attempt = 0;; ++attempt) {
    if (beforeAttempt) {
      // The wait for a turn is not the server's time.
      const auto waitStart = Clock::now();
      beforeAttempt();
      deadline += Clock::now() - waitStart;
    }
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      if (reply.failure.empty()) reply.failure = "no time left for a request";
      return reply;
    }
    lib.easyReset(curl);
    reply.body.clear();
    error[0] = '\0';
    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
    lib.easySetopt(
        curl, CURLOPT_CONNECTTIMEOUT_MS,
        std::max(1L, std::min(milliseconds(settings.connectTimeout), milliseconds(left))));
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, milliseconds(left)));
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &reply.body);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = lib.easyPerform(curl);
    ++reply.attempts;
    reply.status = 0;
    curl_off_t retryAfter = -1;
    if (code == CURLE_OK) {
      lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
      lib.easyGetinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter);
      if (reply.status >= 200 && reply.status < 300) {
        reply.failure.clear();
        return reply;
      }
      reply.failure = "HTTP status " + std::to_string(reply.status);
    } else {
      reply.failure = error[0] != '\0' ? error : lib.easyStrerror(code);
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
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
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
  const auto separator = url.find("://");
  if (separator == std::string::npos) return "not a URL (it lacks \"http://\" or \"https://\")";
  std::string scheme = url.substr(0, separator);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return "the URL is neither http nor https";
  const std::string_view rest = std::string_view(url).substr(separator + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  const std::string_view host = authority.substr(authority.rfind('@') + 1);
  if (host.empty() || host[0] == ':') return "the URL names no host";
  if (url.find_first_of(" \t\r\n") != std::string::npos) return "the URL holds a blank";
  return {};
}

}  // namespace pelsund
