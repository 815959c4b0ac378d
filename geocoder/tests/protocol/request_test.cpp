#include "protocol/request.h"

#include <gtest/gtest.h>

namespace pelsund {
namespace {

TEST(ReadRequest, JoinsTheAddressWordsBeforeTheQuietSwitch) {
  const struct {
    std::vector<std::string> arguments;
    const char* address;
    bool quiet;
  } cases[] = {
      {{"Hauptstr. 1, 10115 Berlin", "/q"}, "Hauptstr. 1, 10115 Berlin", true},
      {{"Hauptstr.", "1,", "10115", "Berlin", "/Q"}, "Hauptstr. 1, 10115 Berlin", true},
      {{"Hauptstr. 1"}, "Hauptstr. 1", false},
      {{"/q"}, "", true},
      {{}, "", false},
  };
  for (const auto& c : cases) {
    const Request request = readRequest(c.arguments);
    EXPECT_EQ(request.address, c.address);
    EXPECT_EQ(request.quiet, c.quiet) << c.address;
  }
}

}  // namespace
}  // namespace pelsund
