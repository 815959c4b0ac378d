// The texts records carry: read back as given, held in place or from the spill, in memory and
// on disk.
#include "builder/record_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace pelsund {
namespace {

TEST(RecordText, ReadsBackEachTextHeldOrSpilled) {
  const testing::ScratchDirectory dir("record-texts");
  // Around the longest held in place, a NUL inside, and one whose size takes three bytes.
  const std::vector<std::string> texts = {"",
                                          "7",
                                          "123456",
                                          "1234567",
                                          std::string("12\0a", 4),
                                          "12a;14b/3",
                                          "123456",
                                          std::string(70000, 'x')};
  for (const std::size_t memory : {std::size_t{1} << 20, std::size_t{0}}) {
    FileSeam seam;
    TextSpill spill(memory, (dir.path() / "texts").string(), &seam);
    std::vector<RecordText> kept;
    for (const std::string& text : texts) kept.emplace_back(text, spill);
    std::string buffer;
    for (std::size_t i = texts.size(); i-- > 0;) {
      EXPECT_EQ(kept[i].text(spill, buffer), texts[i]) << "memory " << memory << ", text " << i;
    }
  }
}

}  // namespace
}  // namespace pelsund
