#include "online/curl_library.h"

#include <dlfcn.h>

#include <string>

#include "data_error.h"

namespace pelsund {
namespace {

// The soname of libcurl4 (any TLS flavour).
constexpr const char* curlSoname = "libcurl.so.4";

template <typename Function>
void bind(void* library, const char* symbol, Function& function) {
  void* address = dlsym(library, symbol);
  if (address == nullptr) throw DataError(std::string(curlSoname) + " lacks " + symbol);
  function = reinterpret_cast<Function>(address);
}

CurlLibrary openCurl() {
  // Kept open for the life of the process, as the handles made from it are.
  void* library = dlopen(curlSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw DataError(std::string("cannot load libcurl: ") + dlerror());
  CurlLibrary curl{};
  CURLcode (*globalInit)(long) = nullptr;
  bind(library, "curl_global_init", globalInit);
  bind(library, "curl_easy_init", curl.easyInit);
  bind(library, "curl_easy_setopt", curl.easySetopt);
  bind(library, "curl_easy_perform", curl.easyPerform);
  bind(library, "curl_easy_getinfo", curl.easyGetinfo);
  bind(library, "curl_easy_reset", curl.easyReset);
  bind(library, "curl_easy_cleanup", curl.easyCleanup);
  bind(library, "curl_easy_strerror", curl.easyStrerror);
  bind(library, "curl_slist_append", curl.slistAppend);
  bind(library, "curl_slist_free_all", curl.slistFreeAll);
  bind(library, "curl_url", curl.urlInit);
  bind(library, "curl_url_set", curl.urlSet);
  bind(library, "curl_url_get", curl.urlGet);
  bind(library, "curl_url_cleanup", curl.urlCleanup);
  bind(library, "curl_free", curl.free);
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw DataError("cannot initialise libcurl");
  return curl;
}

}  // namespace

const CurlLibrary& curlLibrary() {
  // A static's initialisation runs once even when threads race to it, and is tried again when
  // it threw.
  static const CurlLibrary curl = openCurl();
  return curl;
}

}  // namespace pelsund
