#pragma once

#include <string>

namespace pelsund {

/// Why `url` cannot serve as a server's address (it must be http or https with a host), or
/// empty when it can.
std::string urlProblem(const std::string& url);

/// `url` without its userinfo ("user:password@"), as the cache and the rate limit know the
/// server: no credential is stored.
std::string withoutUserinfo(const std::string& url);

/// `url` for people to read: its userinfo, if any, shown as "***".
std::string displayUrl(const std::string& url);

/// The host of `url` as libcurl's URL API parses it, in lower case and without a trailing dot;
/// empty when it cannot be parsed. Loads libcurl: for the moments a request is made anyway.
std::string urlHost(const std::string& url);

}  // namespace pelsund
