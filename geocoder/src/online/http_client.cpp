#include "online/http_client.h"

#include <algorithm>
#include <cctype>
#include <memory>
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

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A URL as libcurl's URL API holds it.
using ParsedUrl = std::unique_ptr<CURLU, void (*)(CURLU*)>;

ParsedUrl parsedUrl(const CurlLibrary& lib, const std::string& url) {
  ParsedUrl parsed(lib.urlInit(), lib.urlCleanup);
  if (parsed && lib.urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    parsed.reset();
  }
  return parsed;
}

// One part of a parsed URL, empty when it has none; the scheme and host in lower case.
std::string urlPart(const CurlLibrary& lib, const CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (lib.urlGet(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string value(text);
  lib.free(text);
  if (part == CURLUPART_SCHEME || part == CURLUPART_HOST) {
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!value.empty() && value.back() == '.') value.pop_back();
  }
  return value;
}

// The URL to follow a redirect from `from` to `to` with, the userinfo of `from` kept; empty,
// with `refusal` saying why, when it leads to another host or from https back to http.
std::string redirectTarget(const CurlLibrary& lib, const std::string& from, const std::string& to,
                           std::string& refusal) {
  const ParsedUrl origin = parsedUrl(lib, from);
  ParsedUrl target = parsedUrl(lib, to);
  if (!origin || !target) {
    refusal = "redirected to a URL that cannot be read";
    return {};
  }
  const std::string scheme = urlPart(lib, target.get(), CURLUPART_SCHEME);
  const std::string originScheme = urlPart(lib, origin.get(), CURLUPART_SCHEME);
  const std::string host = urlPart(lib, target.get(), CURLUPART_HOST);
  // Another port is another server, unless the move is the one from http to https.
  const bool upgrade = originScheme == "http" && scheme == "https";
  if (host != urlPart(lib, origin.get(), CURLUPART_HOST) ||
      (!upgrade &&
       urlPart(lib, target.get(), CURLUPART_PORT) != urlPart(lib, origin.get(), CURLUPART_PORT))) {
    refusal = "redirected to another host (" + host + "), which is not followed";
    return {};
  }
  if (scheme != originScheme && !upgrade) {
    refusal = "redirected from " + originScheme + " to " + scheme + ", which is not followed";
    return {};
  }
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD}) {
    const std::string value = urlPart(lib, origin.get(), part);
    if (!value.empty()) lib.urlSet(target.get(), part, value.c_str(), 0);
  }
  return urlPart(lib, target.get(), CURLUPART_URL);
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
  /// Where a redirect leads, empty for any other answer.
  std::string redirect;
};

HttpClient::Attempt HttpClient::attempt(const std::string& url, const HttpSettings& settings,
                                        Clock::duration left, HttpReply& reply) {
  const CurlLibrary& lib = handle_->library;
  CURL* curl = handle_->curl;
  char error[CURL_ERROR_SIZE];
  error[0] = '\0';
  BodySink sink{reply.body};
  reply.body.clear();
  lib.easyReset(curl);
  lib.easySetopt(curl, CURLOPT_URL, url.c_str());
  lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib.easySetopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
  // Every encoding libcurl can undo; the body limit counts the decoded bytes.
  lib.easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  lib.easySetopt(curl, CURLOPT_HTTPHEADER, handle_->headersOf(settings));
  lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                 std::max(1L, std::min(milliseconds(settings.connectTimeout), milliseconds(left))));
  lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, milliseconds(left)));
  lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  lib.easySetopt(curl, CURLOPT_WRITEDATA, &sink);
  lib.easySetopt(curl, CURLOPT_ERRORBUFFER, error);
  Attempt result;
  result.code = lib.easyPerform(curl);
  ++reply.attempts;
  reply.status = 0;
  if (sink.tooLarge) {
    reply.body.clear();
    reply.failure = "the answer is larger than " + std::to_string(httpBodyLimit >> 20) + " MB";
  } else if (result.code == CURLE_OK) {
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    lib.easyGetinfo(curl, CURLINFO_RETRY_AFTER, &result.retryAfter);
    char* location = nullptr;
    if (isRedirect(reply.status) &&
        lib.easyGetinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
      result.redirect = location;
    }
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
  std::string target = url;
  int redirects = 0;
  for (int retry = 0;;) {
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
    const Attempt tried = attempt(target, settings, left, reply);
    if (!tried.redirect.empty()) {
      if (redirects == httpRedirects) {
        reply.failure += " (more than " + std::to_string(httpRedirects) + " redirects)";
        return reply;
      }
      std::string refusal;
      target = redirectTarget(handle_->library, target, tried.redirect, refusal);
      if (target.empty()) {
        reply.failure += ": " + refusal;
        return reply;
      }
      // A redirect is no retry: it waits for its turn but not for a backoff.
      ++redirects;
      continue;
    }
    if (reply.failure.empty() || retry == httpRetries || !worthRetrying(tried.code, reply.status)) {
      return reply;
    }
    const auto wait = retryWait(backoff, tried.retryAfter);
    if (wait >= deadline - Clock::now()) {
      reply.failure += " (no time left for a retry)";
      return reply;
    }
    std::this_thread::sleep_for(wait);
    backoff *= 2;
    ++retry;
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
