#include "platform/posix_durable_replace.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace tarvek {
namespace {

using testsupport::TempDir;

TEST(DurableReplace, TheNewFileTakesTheOldOnesPlaceOrEverythingStaysAsItWas) {
  TempDir dir;
  dir.writeFile("map.html", "old");
  dir.writeFile("map.html.part", "new");
  EXPECT_EQ(replaceDurably(dir.pathOf("map.html.part"), dir.pathOf("map.html")), 0);
  EXPECT_EQ(dir.readFile("map.html"), "new");
  EXPECT_FALSE(dir.exists("map.html.part"));

  // A file that cannot be synced (it is gone) is never renamed; a rename that fails leaves the
  // new file for the caller to remove.
  EXPECT_EQ(replaceDurably(dir.pathOf("gone.part"), dir.pathOf("map.html")), -ENOENT);
  dir.writeFile("map.html.part", "newer");
  EXPECT_EQ(replaceDurably(dir.pathOf("map.html.part"), dir.pathOf("no/map.html")), -ENOENT);
  EXPECT_EQ(dir.readFile("map.html"), "new");
  EXPECT_EQ(dir.readFile("map.html.part"), "newer");
}

}  // namespace
}  // namespace tarvek
