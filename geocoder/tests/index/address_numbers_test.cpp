// The house numbers stored in an address row, read back: a value out of its range is damage,
// and the entry that holds it is left out rather than answered.
#include "index/address_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelsund {
namespace {

std::vector<std::string> numbersOf(const std::string& list) {
  std::vector<std::string> numbers;
  forEachNumber(list, "", [&](const NumberEntry& e) { numbers.emplace_back(e.houseNumber); });
  return numbers;
}

TEST(AddressNumbers, EntriesWithValuesOutOfRangeAreLeftOut) {
  const std::string list =
      "1\t\tn10\t47.0754230\t9.5120800\n"
      "2\t\tn11\t91.0000000\t9.5120800\n"     // latitude beyond the pole
      "3\t\tn12\t47.0754230\t-181.0000000\n"  // longitude beyond the date line
      "4\t\tn13\tnan\t9.5120800\n"
      "5\t\tnx\t47.0754230\t9.5120800\n"
      "6\t\tw14\t47.0754230\t9.5120800\n";
  EXPECT_EQ(numbersOf(list), (std::vector<std::string>{"1", "6"}));
}

TEST(AddressNumbers, AnInterpolationNeedsAStepOfOneOrMore) {
  const std::string list =
      "2\t20\t2\t7\t47.1 9.5,47.2 9.6\n"
      "2\t20\t0\t8\t47.1 9.5,47.2 9.6\n"
      "2\t20\t-2\t9\t47.1 9.5,47.2 9.6\n";
  std::vector<std::int64_t> ids;
  forEachInterpolation(list, 10, [&](const InterpolationEntry& e) { ids.push_back(e.osmId); });
  EXPECT_EQ(ids, (std::vector<std::int64_t>{7}));
}

TEST(AddressNumbers, ALinesPointsAreThoseOnTheEarth) {
  const auto points = linePoints("47.1 9.5,95.0 9.6,47.3,47.4 9.8");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].first, 47.1);
  EXPECT_DOUBLE_EQ(points[1].second, 9.8);
}

}  // namespace
}  // namespace pelsund
