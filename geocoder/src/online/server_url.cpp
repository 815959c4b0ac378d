/*
 * Checks server URLs and takes them apart. The functions that drop or mask a userinfo, and the
 * check for problems, scan the text themselves through authorityOf and need no library; urlHost
 * has libcurl parse the URL, so its host is the one libcurl sees.
 */
#include "online/server_url.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "online/curl_library.h"

namespace pelsund {
namespace {

// Where the authority of a URL lies: it begins after "://" and ends at the first "/", "?" or
// "#"; its userinfo ends at the last "@" in it.
struct Authority {
  std::size_t begin = std::string::npos;
  /// `begin` when there is no userinfo.
  std::size_t host = std::string::npos;
  std::size_t end = std::string::npos;
  bool hasUserinfo() const { return host != begin; }
};

Authority authorityOf(std::string_view url) {
  Authority a;
  const auto separator = url.find("://");
  if (separator == std::string::npos) return a;
  a.begin = separator + 3;
  // Without a path, query or fragment the search gives npos, and the minimum is the URL's length.
  a.end = std::min(url.find_first_of("/?#", a.begin), url.size());
  const auto at = url.substr(a.begin, a.end - a.begin).rfind('@');
  a.host = at == std::string::npos ? a.begin : a.begin + at + 1;
  return a;
}

}  // namespace

std::string withoutUserinfo(const std::string& url) {
  const Authority a = authorityOf(url);
  if (a.begin == std::string::npos || !a.hasUserinfo()) return url;
  return url.substr(0, a.begin) + url.substr(a.host);
}

std::string displayUrl(const std::string& url) {
  const Authority a = authorityOf(url);
  if (a.begin == std::string::npos || !a.hasUserinfo()) return url;
  return url.substr(0, a.begin) + "***@" + url.substr(a.host);
}

// Gives an empty text when libcurl cannot parse the URL. The host comes lower-cased and without
// one trailing dot, ready to compare with a plain name.
std::string urlHost(const std::string& url) {
  const CurlLibrary& curl = curlLibrary();
  const std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl.urlInit(), curl.urlCleanup);
  char* host = nullptr;
  if (!parsed || curl.urlSet(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl.urlGet(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return {};
  }
  std::string folded(host);
  // The text belongs to libcurl and must go back to its own free, once copied.
  curl.free(host);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!folded.empty() && folded.back() == '.') folded.pop_back();
  return folded;
}

std::string urlProblem(const std::string& url) {
  const auto separator = url.find("://");
  if (separator == std::string::npos) return "not a URL (it lacks \"http://\" or \"https://\")";
  std::string scheme = url.substr(0, separator);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return "the URL is neither http nor https";
  const Authority a = authorityOf(url);
  // The "://" found above guarantees that these positions are set.
  const std::string_view host = std::string_view(url).substr(a.host, a.end - a.host);
  if (host.empty() || host[0] == ':') return "the URL names no host";
  if (url.find_first_of(" \t\r\n") != std::string::npos) return "the URL holds a blank";
  return {};
}

}  // namespace pelsund
