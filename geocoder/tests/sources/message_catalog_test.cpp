#include "sources/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data_error.h"

namespace pelsund {
namespace {

// A compiled catalog of `pairs`, laid out as gettext's tools write it.
std::string catalogBytes(const std::vector<std::pair<std::string, std::string>>& pairs,
                         bool bigEndian) {
  std::string bytes;
  const auto put = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes += static_cast<char>((value >> shift) & 0xFF);
    }
  };
  const auto count = static_cast<std::uint32_t>(pairs.size());
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t text = translations + 8 * count;
  put(0x950412de);
  put(0);
  put(count);
  put(originals);
  put(translations);
  put(0);
  put(0);
  std::string texts;
  for (int side = 0; side < 2; ++side) {
    for (const auto& pair : pairs) {
      const std::string& s = side == 0 ? pair.first : pair.second;
      put(static_cast<std::uint32_t>(s.size()));
      put(text);
      texts += s + '\0';
      text += static_cast<std::uint32_t>(s.size() + 1);
    }
  }
  return bytes + texts;
}

TEST(MessageCatalog, ReadsBothByteOrders) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"2867714", "M\xC3\xBCnchen"},
                                                                  {"DE", "Deutschland"}};
  for (const bool bigEndian : {false, true}) {
    const MessageCatalog catalog = parseMessageCatalog(catalogBytes(pairs, bigEndian), "de.mo");
    EXPECT_EQ(catalog.size(), 2u);
    EXPECT_EQ(catalog.at("2867714"), "M\xC3\xBCnchen");
    EXPECT_EQ(catalog.at("DE"), "Deutschland");
  }
}

TEST(MessageCatalog, RejectsBytesThatAreNoCatalog) {
  const std::string good = catalogBytes({{"DE", "Deutschland"}}, false);
  const std::string broken[] = {"", "not a catalog at all, just text", good.substr(0, 40),
                                good.substr(0, good.size() - 5)};
  for (const auto& bytes : broken) {
    EXPECT_THROW(parseMessageCatalog(bytes, "de.mo"), DataError) << bytes.size();
  }
}

}  // namespace
}  // namespace pelsund
