// The builder's texts of any length: read back as put, from memory and from the spill file.
#include "builder/text_spill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace pelsund {
namespace {

TEST(TextSpill, ReadsBackEachTextAsPutInMemoryAndOnDisk) {
  const testing::ScratchDirectory dir("texts");
  const std::vector<std::string> texts = {"47.1 9.5,47.2 9.6", "", std::string(300, 'x'), "end"};
  for (const std::size_t memory : {std::size_t{1} << 20, std::size_t{16}, std::size_t{0}}) {
    FileSeam seam;
    TextSpill spill(memory, (dir.path() / "lines").string(), &seam);
    std::vector<TextSpill::Place> places;
    for (const std::string& text : texts) places.push_back(spill.add(text));
    std::string read;
    // Out of order, as the rows by street key ask for them.
    for (std::size_t i = texts.size(); i-- > 0;) {
      spill.read(places[i], read);
      EXPECT_EQ(read, texts[i]) << "memory " << memory << ", text " << i;
    }
  }
}

}  // namespace
}  // namespace pelsund
