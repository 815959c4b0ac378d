#include "builder/sorted_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pelsund {
namespace {

// The builder asks for ids in ascending order with one hint, as it reads a sorted extract,
// and in any order where an extract is not sorted: the answers are those of a plain search
// either way, and a held id's answer is its place.
TEST(SortedIds, FindsWhatIsHeldWhateverTheOrderOfTheQuestions) {
  SortedIds ids;
  std::vector<std::uint64_t> held;
  for (std::uint64_t id = 3; id < 4000; id += 1 + id % 7) held.push_back(id * 1000003);
  held.push_back(std::uint64_t{1} << 62);
  for (auto it = held.rbegin(); it != held.rend(); ++it) ids.add(*it);
  ids.add(held.front());  // a repeat
  ids.seal();
  ASSERT_EQ(ids.ids(), held);

  std::vector<std::uint64_t> ascending;
  for (std::uint64_t id = 0; id < 4000 * 1000003ULL; id += 333331) ascending.push_back(id);
  ascending.insert(ascending.end(), held.begin(), held.end());
  std::sort(ascending.begin(), ascending.end());
  ascending.push_back((std::uint64_t{1} << 62) + 1);  // past the last
  std::vector<std::uint64_t> jumping = ascending;
  std::reverse(jumping.begin(), jumping.end());
  for (std::size_t i = 0; i + 7 < ascending.size(); i += 7) jumping.push_back(ascending[i + 3]);

  for (const auto* questions : {&ascending, &jumping}) {
    std::size_t hint = 0;
    for (const std::uint64_t id : *questions) {
      const auto place = std::lower_bound(held.begin(), held.end(), id);
      const bool isHeld = place != held.end() && *place == id;
      const std::optional<std::size_t> found = ids.find(id, hint);
      ASSERT_EQ(found.has_value(), isHeld) << id;
      if (isHeld) {
        EXPECT_EQ(*found, static_cast<std::size_t>(place - held.begin())) << id;
      }
      EXPECT_EQ(ids.contains(id), isHeld) << id;
    }
  }
}

}  // namespace
}  // namespace pelsund
