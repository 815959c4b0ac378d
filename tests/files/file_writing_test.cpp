/*
 * Writes through the file table and compares the bytes in the file, and the sizes of the single
 * writes, with what a 512-byte buffer should give. Text gathers in the buffer and goes out when
 * more arrives than fits, at a close, or when fileSize asks. An existing file opened for output
 * keeps its old content until then. The last tests turn to probe and append, which start from what
 * the file already holds.
 */
#include <optional>
#include <string>
#include <vector>

#include "files/file_table_fixture.h"

namespace tarvek::testsupport {
namespace {

class FileWritingTest : public FileTableTest {};

TEST_F(FileWritingTest, WritesBytesUnchangedAndContinuesLinesAcrossWrites) {
  files.openOutput(2, "out.txt");
  files.writePieces(2, false, "a");
  files.writeLine(2, "b");
  files.writeLine(2, "");
  // The explicit length carries the NUL bytes along, where a conversion from the bare literal
  // would stop at the first.
  files.writePieces(2, false, std::string("l\nc\rz\x1An\0", 9));
  files.writeLine(2, std::string(1500, 'w'));
  files.closeFile(2);
  EXPECT_EQ(dir.readFile("out.txt"),
            "ab\r\n\r\n" + std::string("l\nc\rz\x1An\0", 9) + std::string(1500, 'w') + "\r\n");
}

TEST_F(FileWritingTest, DataReachTheFileOnlyInFullBlocksAtCloseAndBeforeFileSize) {
  files.openOutput(2, "out.txt");
  files.writePieces(2, false, std::string(512, 'a'));
  // A buffer that is exactly full is still held; the next byte sends it out.
  EXPECT_EQ(fileSystem.calls(Call::write), 0);
  EXPECT_EQ(dir.readFile("out.txt"), "");
  files.writeLine(2, "b");
  EXPECT_EQ(fileSystem.writeSizes(), std::vector<std::size_t>{512});
  EXPECT_EQ(dir.readFile("out.txt").size(), 512u);

  EXPECT_EQ(files.fileSize(2), 515);
  EXPECT_EQ(dir.readFile("out.txt").size(), 515u);
  files.writePieces(2, false, "c");
  files.closeFile(2);
  EXPECT_EQ(fileSystem.writeSizes(), (std::vector<std::size_t>{512, 3, 1}));
  EXPECT_EQ(dir.readFile("out.txt"), std::string(512, 'a') + "b\r\nc");
}

TEST_F(FileWritingTest, PiecesGoOutAsTheirJoinedTextWouldAcrossBlocks) {
  files.openOutput(2, "out.txt");
  files.writePieces(2, false, std::string(500, 'a'));
  files.writePieces(2, false, "bcd", "", std::string(10, 'e'));
  files.writePieces(2, true, "f", std::string_view("g"));
  // 500 + 3 + 0 + 10 bytes make 513, so one block goes out and one byte stays. With "fg" and CR LF
  // that is 5, and the 602 bytes below make 607: another 512 and a last 95.
  EXPECT_EQ(fileSystem.writeSizes(), std::vector<std::size_t>{512});
  files.writePieces(2, true, std::string(600, 'h'));
  files.closeFile(2);
  EXPECT_EQ(fileSystem.writeSizes(), (std::vector<std::size_t>{512, 512, 95}));
  EXPECT_EQ(dir.readFile("out.txt"), std::string(500, 'a') + "bcd" + std::string(10, 'e') +
                                         "fg\r\n" + std::string(600, 'h') + "\r\n");
}

TEST_F(FileWritingTest, OutputCutsAnExistingFileOnlyAtItsFirstWriteOut) {
  dir.writeFile("out.txt", std::string(1000, 'o'));
  files.openOutput(2, "out.txt");
  files.writePieces(2, false, "new");
  EXPECT_EQ(dir.readFile("out.txt"), std::string(1000, 'o'));
  files.writePieces(2, false, std::string(510, 'n'));
  // 3 + 510 bytes are one more than a block: the old content is cut, 512 bytes go in, and the last
  // n waits for the close.
  EXPECT_EQ(dir.readFile("out.txt"), "new" + std::string(509, 'n'));
  files.closeFile(2);
  EXPECT_EQ(dir.readFile("out.txt"), "new" + std::string(510, 'n'));

  dir.writeFile("untouched.txt", "old content");
  files.openOutput(3, "untouched.txt");
  EXPECT_EQ(dir.readFile("untouched.txt"), "old content");
  // With nothing written, the close itself has to make the cut.
  files.closeFile(3);
  EXPECT_EQ(dir.readFile("untouched.txt"), "");
}

TEST_F(FileWritingTest, FileSizeKeepsThePositionAndCountsAnOutputFileAsCut) {
  dir.writeFile("old.txt", "old content");
  files.openOutput(2, "old.txt");
  EXPECT_EQ(files.fileSize(2), 0);
  files.writePieces(2, false, "abc");
  EXPECT_EQ(files.fileSize(2), 3);
  // Must land behind abc: asking for the size does not move the place of the next write.
  files.writePieces(2, false, "d");
  files.closeFile(2);
  EXPECT_EQ(dir.readFile("old.txt"), "abcd");

  dir.writeFile("in.txt", "a\r\nb\r\n");
  files.openInput(1, "in.txt");
  PooledText line(pool);
  files.readLine(1, line);
  EXPECT_EQ(files.fileSize(1), 6);
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "b");
}

TEST_F(FileWritingTest, ProbeCreatesAMissingFileEmptyAndGivesItsSize) {
  files.openProbe(1, "tarvek.ein");
  EXPECT_EQ(files.fileSize(1), 0);
  files.closeFile(1);
  EXPECT_TRUE(dir.exists("tarvek.ein"));
  EXPECT_EQ(dir.readFile("tarvek.ein"), "");

  dir.writeFile("tarvek.ein", "abc");
  files.openProbe(1, "tarvek.ein");
  EXPECT_EQ(files.fileSize(1), 3);
}

struct AppendCase {
  const char* what;
  std::optional<std::string> before;  // none: the file is missing
  std::string after;                  // once CR LF is appended
};

TEST_F(FileWritingTest, AppendWritesOverTheFirstCtrlZOfTheLast128BytesElseAtTheEnd) {
  const std::string tail127(127, 'p');
  // CR LF covers two bytes from the Ctrl-Z on, so in "\x1AYZ" the Y is lost and the Z stays. With
  // 127 bytes behind it, the Ctrl-Z is the first of the 128 bytes searched; with 128 behind it, it
  // lies one byte too early and is kept.
  const std::vector<AppendCase> cases = {
      {"missing file", std::nullopt, "\r\n"},
      {"empty file", "", "\r\n"},
      {"ends with CR LF", "x\r\n", "x\r\n\r\n"},
      {"ends with Ctrl-Z", "x\r\n\x1A", "x\r\n\r\n"},
      {"Ctrl-Z then YZ", "x\r\n\x1AYZ", "x\r\n\r\nZ"},
      {"the first of two Ctrl-Zs", "a\032b\x1A", "a\r\n\x1A"},
      {"Ctrl-Z just 128 bytes before the end", "qq\x1A" + tail127, "qq\r\n" + tail127.substr(1)},
      {"Ctrl-Z 129 bytes before the end", "qq\x1A" + tail127 + "p", "qq\x1A" + tail127 + "p\r\n"},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) dir.writeFile("log.txt", *c.before);
    files.openAppend(1, "log.txt");
    files.writeLine(1, "");
    files.closeFile(1);
    EXPECT_EQ(dir.readFile("log.txt"), c.after);
    std::filesystem::remove(dir.pathOf("log.txt"));
  }
}

}  // namespace
}  // namespace tarvek::testsupport
