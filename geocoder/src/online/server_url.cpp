#include "online/server_url.h"

#include <cctype>
#include <string_view>

namespace pelsund {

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
