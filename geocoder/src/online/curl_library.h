#pragma once

#include <curl/curl.h>

namespace pelsund {

/// The part of libcurl that pelsund uses. The library and the TLS and protocol libraries
/// below it take several milliseconds to load, more than a whole lookup in a local file: it is
/// opened at run time, by the first lookup that asks a server, and never by the others.
struct CurlLibrary {
  CURL* (*easyInit)();
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  void (*easyReset)(CURL*);
  void (*easyCleanup)(CURL*);
  const char* (*easyStrerror)(CURLcode);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  CURLU* (*urlInit)();
  CURLUcode (*urlSet)(CURLU*, CURLUPart, const char*, unsigned int);
  CURLUcode (*urlGet)(const CURLU*, CURLUPart, char**, unsigned int);
  void (*urlCleanup)(CURLU*);
  void (*free)(void*);
};

/// libcurl, opened and initialised on the first call, from any thread. Throws `DataError` when
/// it cannot be loaded or lacks a function.
const CurlLibrary& curlLibrary();

}  // namespace pelsund
