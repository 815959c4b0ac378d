// A server's URL: whether it serves, and its parts.
#include "online/server_url.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelsund
