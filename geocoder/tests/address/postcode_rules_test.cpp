#include "address/postcode_rules.h"

#include <gtest/gtest.h>

namespace pelsund {
namespace {

TEST(PostcodeRules, ReadAPrefixOnlyWithItsCountrysDigits) {
  const struct {
    const char* piece;
    const char* key;  // "-" for no postcode
    const char* country;
    bool byPrefix;
  } cases[] = {
      {"D-79098", "79098", "DE", true},
      {"fl-9490", "9490", "LI", true},
      {"A-3500", "3500", "AT", true},
      {"D-9490", "9490", "", false},      // no German postcode
      {"PL-12345", "12345", "PL", true},  // a form the table does not hold: any 4 or 5 digits
      {"36067-1234", "36067", "US", false},
      {"X-9490", "-", "", false},
      {"D-123", "-", "", false},
      {"9490", "-", "", false},
  };
  for (const auto& c : cases) {
    const auto postcode = readPrefixedPostcode(c.piece);
    ASSERT_EQ(postcode.has_value(), std::string(c.key) != "-") << c.piece;
    if (!postcode) continue;
    EXPECT_EQ(postcode->key, c.key) << c.piece;
    EXPECT_EQ(postcode->country, c.country) << c.piece;
    EXPECT_EQ(postcode->byPrefix, c.byPrefix) << c.piece;
  }
}

TEST(PostcodeRules, NameTheCountryOfTheLettersBeforeAPostcode) {
  const struct {
    const char* word;
    bool startsPart;
    std::size_t digits;
    const char* country;
  } cases[] = {
      {"fl", true, 4, "LI"}, {"fl", true, 5, "US"},  // Florida before a ZIP code
      {"fl", false, 4, ""},  {"al", false, 5, "US"}, {"de", false, 5, ""},
      {"de", true, 5, "DE"}, {"a", true, 5, ""},     {"a", true, 4, "AT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(countryBeforePostcode(c.word, c.startsPart, c.digits), c.country)
        << c.word << " " << c.startsPart << " " << c.digits;
  }
  EXPECT_TRUE(postcodeFits("CH", 4));
  EXPECT_FALSE(postcodeFits("CH", 5));
  EXPECT_FALSE(postcodeFits("PL", 5));
}

}  // namespace
}  // namespace pelsund
