// Where tarvek-export puts a file: a new file takes the old one's place whole, with the
// permissions any new file gets, and through a symbolic link the linked file is the one replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "export_run.h"

namespace tarvek::exporter::testing {
namespace {

using testsupport::TempDir;

TEST(ExportOutput, ThroughALinkTheLinkedFileIsReplacedWithTheModeOfANewFile) {
  namespace fs = std::filesystem;
  TempDir dir;
  dir.writeFile("tarvek.out", smallDossier);
  dir.writeFile("real.gpx", "the previous export");
  fs::create_symlink("real.gpx", dir.pathOf("map.gpx"));
  // A umask of the test's own, so the mode a private temporary file would have (0600) shows.
  const mode_t previousMask = ::umask(022);
  const auto result = runExport(dir, {"--format", "gpx", "-o", "map.gpx"});
  ::umask(previousMask);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.pathOf("map.gpx")));
  EXPECT_NE(dir.readFile("real.gpx").find("<gpx"), std::string::npos);
  EXPECT_EQ(static_cast<unsigned>(fs::status(dir.pathOf("real.gpx")).permissions()), 0644u);
  const std::size_t files = std::distance(fs::directory_iterator(dir.path()), {});
  EXPECT_EQ(files, 3u) << "a part file was left behind";
}

}  // namespace
}  // namespace tarvek::exporter::testing
