// A server's URL: whether it serves, and its parts.
#include "online/server_url.h"

#include <gtest/gtest.h>

#include "online/server_source.h"

namespace pelsund {
namespace {

TEST(ServerUrl, Problems) {
  EXPECT_EQ(urlProblem("http://127.0.0.1:8088"), "");
  EXPECT_EQ(urlProblem("https://host.example/nominatim/"), "");
  EXPECT_NE(urlProblem("127.0.0.1:8088"), "");
  EXPECT_NE(urlProblem("ftp://host.example/"), "");
  EXPECT_NE(urlProblem("http://"), "");
  EXPECT_NE(urlProblem("http//host"), "");
}

TEST(ServerUrl, KeepsTheCredentialsOutOfTheKeyAndTheDisplay) {
  const struct {
    const char* url;
    const char* withoutUserinfo;
    const char* display;
    const char* host;
  } cases[] = {
      {"http://127.0.0.1:8088/geo", "http://127.0.0.1:8088/geo", "http://127.0.0.1:8088/geo",
       "127.0.0.1"},
      {"http://alice:S3cretPass@host:8080/p", "http://host:8080/p", "http://***@host:8080/p",
       "host"},
      {"https://user@Nominatim.OpenStreetMap.org", "https://Nominatim.OpenStreetMap.org",
       "https://***@Nominatim.OpenStreetMap.org", "nominatim.openstreetmap.org"},
      // An "@" after the authority belongs to the path or query.
      {"http://h/mail@x?to=a@b", "http://h/mail@x?to=a@b", "http://h/mail@x?to=a@b", "h"},
      // libcurl takes no such URL, so no request goes to it.
      {"http://a@b@h?x", "http://h?x", "http://***@h?x", ""},
      {"https://nominatim.openstreetmap.org./", "https://nominatim.openstreetmap.org./",
       "https://nominatim.openstreetmap.org./", "nominatim.openstreetmap.org"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withoutUserinfo(c.url), c.withoutUserinfo) << c.url;
    EXPECT_EQ(displayUrl(c.url), c.display) << c.url;
    EXPECT_EQ(urlHost(c.url), c.host) << c.url;
  }
}

TEST(ServerUrl, ThePublicNominatimServerIsAskedOnceASecondHoweverItIsWritten) {
  const struct {
    const char* url;
    double rate;
  } cases[] = {
      {"https://nominatim.openstreetmap.org", 1},
      {"https://Nominatim.OpenStreetMap.org", 1},
      {"https://nominatim.openstreetmap.org./search", 1},
      {"https://me@nominatim.openstreetmap.org", 1},
      {"https://me:pw@NOMINATIM.openstreetmap.org.:443/", 1},
      {"https://nominatim.openstreetmap.org.example.net", 4},
      {"https://example.net/nominatim.openstreetmap.org", 4},
      {"https://nominatim.openstreetmap.org@example.net", 4},
  };
  for (const auto& c : cases) {
    ServerSettings server;
    server.url = c.url;
    server.rate = 4;
    EXPECT_EQ(allowedRate(server), c.rate) << c.url;
  }
}

}  // namespace
}  // namespace pelsund
