/*
 * The tests send single lines through a `ListWriter` into real output files and compare the bytes
 * on disk. The fixture opens the copy and the three lists first, since the writer is only given
 * their file numbers; a test then writes its lines and calls `written`, which closes every file
 * before reading one back. Writing must therefore be finished before that call.
 */
#include "lists/list_writer.h"

#include <gtest/gtest.h>

#include "driver/run_files.h"
#include "files/file_table_fixture.h"

namespace tarvek::testsupport {
namespace {

class ListWriterTest : public FileTableTest {
 protected:
  ListWriterTest() {
    files.openOutput(runFile::copy, runFile::copyName);
    files.openOutput(runFile::blList, runFile::blListName);
    files.openOutput(runFile::poiList, runFile::poiListName);
    files.openOutput(runFile::failureList, runFile::failureListName);
  }

  /// The bytes of `name` once every file is closed.
  std::string written(const char* name) {
    files.closeAll();
    return dir.readFile(name);
  }

  const Position halle{.latitude = "52.52", .longitude = "13.41"};
  ListWriter lists{files,
                   {.copy = runFile::copy,
                    .poiList = runFile::poiList,
                    .blList = runFile::blList,
                    .failureList = runFile::failureList}};
};

// The last line's name is "Geo" put before the address field's name, so "adresse" gives
// "Geoadresse".
TEST_F(ListWriterTest, PositionLinesCarryTheValuesUnchanged) {
  lists.writePositionLines("8", halle, "adresse", "Markt 1, Halle");
  EXPECT_EQ(written(runFile::copyName),
            "GeoGenauigkeit: 8\r\nGeoBreite: 52.52\r\nGeoLaenge: 13.41\r\n"
            "Geoadresse: Markt 1, Halle\r\n");
}

TEST_F(ListWriterTest, PoiLinesPutLongitudeFirstAndQuoteDescriptionAndAddress) {
  // The description brings its own trailing blank, so an empty one leaves no gap before the
  // address.
  lists.writePoiLine(halle, "Rathaus ", "Markt 1, Halle");
  lists.writePoiLine(halle, "", "Markt 1, Halle");
  // Nothing is escaped.
  lists.writePoiLine({.latitude = "52.52", .longitude = "13.41,x"}, "Say \"hi\" ", "A");
  EXPECT_EQ(written(runFile::poiListName),
            "13.410,52.520,\"Rathaus Markt 1, Halle\"\r\n"
            "13.410,52.520,\"Markt 1, Halle\"\r\n"
            "13.41,x0,52.520,\"Say \"hi\" A\"\r\n");
}

TEST_F(ListWriterTest, APoiCoordinateGetsItsZeroOnlyWhereTheValueStaysTheSame) {
  // A zero may follow only a text with a decimal point and no exponent letter: 52.52 and 52.520
  // are equal, but 13 would become 130 and 1.5E3 would become 1.5E30. The last case holds c, f and
  // "-", the direct neighbours of d, e and "." in ASCII, which must not be mistaken for them.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"52.52", "0,"},
      {"13", ","},
      {"-7", ","},
      {"1.5E3", ","},
      {"1.5e3", ","},
      {"2.5D1", ","},
      {"2.5d1", ","},
      {"", ","},
      {".5", "0,"},
      // Longer texts are tested a word at a time: a "." or a letter anywhere counts.
      {"52.520000", "0,"},
      {"5252000.0", "0,"},
      {".2520000", "0,"},
      {"52520000", ","},
      {"1234567.8E", ","},
      {"D1234567.8", ","},
      {"12345678.9e1234567", ","},
      {"-123456789012345", ","},
      {"-12345678901234.5", "0,"},
      {"1.5c3-f_", "0,"}};
  for (const auto& [coordinate, suffix] : cases) {
    EXPECT_EQ(poiCoordinateSuffix(coordinate), suffix) << coordinate;
  }
  // Long texts are tested many bytes at a time: a "." or an exponent letter counts wherever
  // it stands.
  for (std::size_t length = 8; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string coordinate(length, '7');
      coordinate[at] = '.';
      EXPECT_EQ(poiCoordinateSuffix(coordinate), "0,") << coordinate;
      // Half the length further on, wrapped round, is never the place of the ".", so both
      // characters stand in the text. With length 8 and the point at 6 the letter goes to (6 + 4)
      // % 8 = 2.
      coordinate[(at + length / 2) % length] = 'e';
      EXPECT_EQ(poiCoordinateSuffix(coordinate), ",") << coordinate;
    }
    EXPECT_EQ(poiCoordinateSuffix(std::string(length, '7')), ",");
  }
}

TEST_F(ListWriterTest, BlLinesPutLatitudeFirstAndEndInABlank) {
  lists.writeBlLine(halle, "Rathaus ");
  lists.writeBlLine(halle, "");
  EXPECT_EQ(written(runFile::blListName), "#BL 52.52 13.41 Rathaus \r\n#BL 52.52 13.41 \r\n");
}

TEST_F(ListWriterTest, FailureLinesNameTheAddressAndTheCode) {
  lists.writeFailureLine("Rathaus ", "Markt 1, Halle", "602");
  lists.writeFailureLine("", "Markt 1, Halle", "");
  EXPECT_EQ(written(runFile::failureListName),
            "Rathaus - Markt 1, Halle (Koordinaten-Code: 602)\r\n"
            "- Markt 1, Halle (Koordinaten-Code: )\r\n");
}

TEST_F(ListWriterTest, ALineLongerThanTheLongestTextEndsTheRun) {
  // Each half fits by itself; together they make 32800 bytes before the fixed text is added, and
  // the joined line is too long.
  const std::string half(16400, 'x');
  expectFailure(failure::illegalFunctionCall, [&] { lists.writeFailureLine(half, half, "602"); });
}

}  // namespace
}  // namespace tarvek::testsupport
