// The text pool keeps each text once, by a number that stays, and the texts it gave stay valid
// however many come after.
#include "builder/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelsund {
namespace {

TEST(TextPool, KeepsEachTextOnceAndItsViewValidAsItGrows) {
  TextPool pool;
  EXPECT_EQ(pool.id(""), TextPool::empty);
  const std::string large(200000, 'L');  // larger than a block of its own
  std::vector<std::string> texts;
  for (int i = 0; i < 200000; ++i) texts.push_back(std::to_string(i * 7919) + "a");
  texts.insert(texts.begin() + 1000, large);
  std::vector<std::uint32_t> ids;
  const std::string_view first = pool.text(pool.id(texts.front()));
  for (const std::string& text : texts) ids.push_back(pool.id(text));
  EXPECT_EQ(first, texts.front());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(pool.text(ids[i]), texts[i]) << i;
    ASSERT_EQ(pool.id(texts[i]), ids[i]) << i;
  }
  EXPECT_EQ(pool.size(), texts.size() + 1);
  TextPool::Recent recent;
  EXPECT_EQ(pool.id(texts[5], recent), ids[5]);
  EXPECT_EQ(pool.id(texts[5], recent), ids[5]);
  EXPECT_EQ(pool.id("new", recent), texts.size() + 1);
}

}  // namespace
}  // namespace pelsund
