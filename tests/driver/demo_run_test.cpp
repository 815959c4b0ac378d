// The bundled demo dossier run with the bundled geocoder, twice, as the README shows it.
#include <gtest/gtest.h>

#ifdef PELSUND_BINARY

#include <filesystem>

#include "support/process_run.h"
#include "support/temp_dir.h"

namespace tarvek::testsupport {
namespace {

/// Counts the lines of `text` that begin with `prefix`.
int countLines(const std::string& text, std::string_view prefix) {
  int count = 0;
  // An empty prefix matches at every line start, so it counts all lines. A final line end adds no
  // empty line, because `at` then equals the size: "a\nb\n" gives 2.
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    // Without this, a last line that has no line end would make `at` npos + 1, which is 0, and the
    // loop would start over for ever.
    if (text.find('\n', at) == std::string::npos) break;
  }
  return count;
}

TEST(DemoRun, ShowsEveryOutcomeAndTheSecondRunReusesTheAcceptedRecords) {
  TempDir dir;
  std::filesystem::copy_file(EXAMPLES_DIR "/demo.ein", dir.pathOf("tarvek.ein"));
  // PATH puts the directory of the bundled geocoder ahead of the system directories, so an
  // installed one of the same name is not found first.
  const std::vector<std::string> environment = {
      "PATH=" + std::filesystem::path(PELSUND_BINARY).parent_path().string() + ":/usr/bin:/bin",
      "PELSUND_GAZETTEER=" EXAMPLES_DIR "/pelsund.tsv", "LANG=C"};
  const std::vector<std::string> command = {TARVEK_BINARY, "Adresse", "Name"};

  const ProcessResult first = runProcess(command, dir.path().string(), environment);
  ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;
  // The 30 marks are 18 "+", 7 "~" and 5 "-". Records that are not new count as old, the ones not
  // found included: 12 old + 18 new = 30, and 7 + 5 = 12 not found.
  EXPECT_NE(first.out.find("++++++++++++++++++~~~~~~~-----\r\n"
                           " 12 old entries.\r\n 18 new entries.\r\n 12 not found.\r\n"
                           " 30 total entries.\r\n"),
            std::string::npos)
      << first.out;
  // Read before the second run, which writes tarvek.out anew; the last check needs the first run's
  // bytes.
  const std::string copy = dir.readFile("tarvek.out");
  EXPECT_EQ(countLines(copy, "GeoGenauigkeit: "), 18);
  EXPECT_EQ(countLines(copy, "Geoadresse: "), 18);
  // The 18 accepted records and the 7 marked "~" make 25.
  EXPECT_EQ(countLines(dir.readFile("tarvek.poi"), ""), 25);  // accepted and town level
  EXPECT_EQ(countLines(dir.readFile("tarvek.bl"), "#BL "), 25);
  // One header line stands before the 12 records not found.
  EXPECT_EQ(countLines(dir.readFile("tarvek.non"), ""), 1 + 12);

  // The first run's output becomes the second run's input. Overwriting must be allowed, since
  // tarvek.ein is still there and copy_file would otherwise fail.
  std::filesystem::copy_file(dir.pathOf("tarvek.out"), dir.pathOf("tarvek.ein"),
                             std::filesystem::copy_options::overwrite_existing);
  const ProcessResult second = runProcess(command, dir.path().string(), environment);
  ASSERT_EQ(second.exitStatus, 0) << second.out << second.err;
  // The 18 accepted records now show "o" and count as old, so 18 + 12 = 30 are old and none is
  // new. The other 12 carry no accepted result and get the same marks again.
  EXPECT_NE(second.out.find("oooooooooooooooooo~~~~~~~-----\r\n"
                            " 30 old entries.\r\n 0 new entries.\r\n 12 not found.\r\n"),
            std::string::npos)
      << second.out;
  // Nothing is added but the separator line that ends the empty record after the last one.
  EXPECT_TRUE(dir.readFile("tarvek.out") == copy + "----\r\n");
}

// The README's first demo: the bundled extract indexed, then a dossier of its real addresses.
TEST(DemoRun, PlacesRealAddressesFromTheIndexedExtract) {
  TempDir dir;
  const std::string index = dir.pathOf("addresses.db");
  const ProcessResult indexing = runProcess(
      {PELSUND_BINARY, "index", "--output", index, EXAMPLES_DIR "/liechtenstein.osm.pbf"},
      dir.path().string(), {"LANG=C"});
  // Stops here when indexing fails, as both runs below depend on the index.
  ASSERT_EQ(indexing.exitStatus, 0) << indexing.err;
  std::filesystem::copy_file(EXAMPLES_DIR "/liechtenstein.ein", dir.pathOf("tarvek.ein"));
  const std::vector<std::string> environment = {
      "PATH=" + std::filesystem::path(PELSUND_BINARY).parent_path().string() + ":/usr/bin:/bin",
      "PELSUND_INDEX=" + index, "LANG=C"};
  const std::vector<std::string> command = {TARVEK_BINARY, "Adresse", "Name"};

  const ProcessResult first = runProcess(command, dir.path().string(), environment);
  ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("++++++++++++~~~---\r\n"), std::string::npos) << first.out;
  // 10 records of accuracy 8 and 2 of accuracy 6 account for the 12 "+" marks.
  EXPECT_EQ(countLines(dir.readFile("tarvek.out"), "GeoGenauigkeit: 8"), 10);
  EXPECT_EQ(countLines(dir.readFile("tarvek.out"), "GeoGenauigkeit: 6"), 2);

  std::filesystem::copy_file(dir.pathOf("tarvek.out"), dir.pathOf("tarvek.ein"),
                             std::filesystem::copy_options::overwrite_existing);
  const ProcessResult second = runProcess(command, dir.path().string(), environment);
  ASSERT_EQ(second.exitStatus, 0) << second.out << second.err;
  // The 12 accepted records are reused; the "~" and "-" records come out as before.
  EXPECT_NE(second.out.find("oooooooooooo~~~---\r\n"), std::string::npos) << second.out;
}

}  // namespace
}  // namespace tarvek::testsupport

#endif
