/*
 * Checks the rules for file numbers and names: which can be opened, which operations fit which
 * kind of file, and what closing, a break and removal do. Several tests provoke a refusal and then
 * use the table again, because a refused call must leave open files and free numbers as they were.
 * Written bytes may wait in a buffer until the close, so closes are also judged by what is in the
 * file.
 */
#include <string>

#include "files/file_table_fixture.h"

namespace tarvek::testsupport {
namespace {

class FileTableRulesTest : public FileTableTest {};

TEST_F(FileTableRulesTest, OpensNeedANumberFrom1To255AndANonEmptyName) {
  dir.writeFile("in.txt", "");
  expectFailure(failure::badFileNameOrNumber, [&] { files.openInput(0, "in.txt"); });
  expectFailure(failure::badFileNameOrNumber, [&] { files.openOutput(256, "out.txt"); });
  expectFailure(failure::badFileNameOrNumber, [&] { files.openProbe(3, ""); });
  files.openInput(1, "in.txt");
  files.openOutput(255, "out.txt");
  EXPECT_FALSE(dir.exists("256"));
}

TEST_F(FileTableRulesTest, AnOpenNumberOrAnOpenNameForWritingIsRefusedWith55) {
  dir.writeFile("in.txt", "");
  files.openInput(1, "in.txt");
  files.openOutput(2, "out.txt");
  // other.txt does not exist, yet the failure is not fileNotFound: the number is checked before
  // the file is looked for.
  expectFailure(failure::fileAlreadyOpen, [&] { files.openInput(1, "other.txt"); });
  expectFailure(failure::fileAlreadyOpen, [&] { files.openOutput(3, "out.txt"); });
  // in.txt is open only for reading, but that is enough to refuse an open for writing.
  expectFailure(failure::fileAlreadyOpen, [&] { files.openAppend(3, "in.txt"); });
  // Names are compared as given, and reading a name that is open is no conflict.
  files.openInput(3, "in.txt");
  files.openOutput(4, "OUT.TXT");
  files.openOutput(5, "./out.txt");
}

TEST_F(FileTableRulesTest, OperationsNeedAnOpenNumberOfTheRightKind) {
  dir.writeFile("in.txt", "a\r\n");
  files.openInput(1, "in.txt");
  files.openOutput(2, "out.txt");
  files.openAppend(3, "log.txt");
  PooledText line(pool);
  expectFailure(failure::badFileNameOrNumber, [&] { files.readLine(9, line); });
  expectFailure(failure::badFileNameOrNumber, [&] { files.atEnd(9); });
  expectFailure(failure::badFileNameOrNumber, [&] { files.writeLine(9, "x"); });
  expectFailure(failure::badFileNameOrNumber, [&] { files.writePieces(0, false, "x"); });
  expectFailure(failure::badFileNameOrNumber, [&] { files.fileSize(9); });
  // A read from a file open for writing counts as reading past its end, whereas atEnd on the same
  // file is a wrong mode.
  expectFailure(failure::inputPastEnd, [&] { files.readLine(2, line); });
  expectFailure(failure::inputPastEnd, [&] { files.readLine(3, line); });
  expectFailure(failure::badFileMode, [&] { files.writeLine(1, "x"); });
  expectFailure(failure::badFileMode, [&] { files.atEnd(2); });
  expectFailure(failure::badFileMode, [&] { files.atEnd(3); });
  // None of these harmed the files.
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "a");
}

TEST_F(FileTableRulesTest, ClosingFreesTheNumberAndIgnoresNumbersNotOpen) {
  files.closeFile(7);
  files.openOutput(7, "a.txt");
  files.writePieces(7, false, "a");
  files.closeFile(7);
  files.closeFile(7);
  files.openInput(7, "a.txt");
  // The a waited in the buffer until the first close wrote it out; the second close found nothing
  // to do.
  EXPECT_FALSE(files.atEnd(7));
}

TEST_F(FileTableRulesTest, CloseAllClosesEveryFileAndThenRaisesTheFirstFailure) {
  files.openOutput(1, "a.txt");
  files.openOutput(2, "b.txt");
  files.openOutput(3, "c.txt");
  for (int number : {1, 2, 3}) files.writePieces(number, false, "data");
  // The two closes fail with errors that map to different numbers, so the number raised shows that
  // the first one wins. c.txt must still be written out after both.
  fileSystem.failCall(Call::close, 1, EIO, "a.txt");
  fileSystem.failCall(Call::close, 1, EROFS, "b.txt");
  expectFailure(failure::deviceIoError, [&] { files.closeAll(); });
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(dir.readFile(name), "data");
  expectFailure(failure::badFileNameOrNumber, [&] { files.fileSize(3); });
  EXPECT_EQ(pool.used(), 0u);
}

TEST_F(FileTableRulesTest, TheTableWritesOutAndClosesWhatIsLeftWhenItGoes) {
  {
    FileTable table(fileSystem, pool, interrupts);
    table.openOutput(1, "left.txt");
    table.writeLine(1, "pending");
    // The destructor keeps this failure to itself, as an exception leaving it would end the
    // program. The line is written out before the close is tried.
    fileSystem.failCall(Call::close, 1, EIO);
  }
  EXPECT_EQ(dir.readFile("left.txt"), "pending\r\n");
}

TEST_F(FileTableRulesTest, ABreakStopsEveryOperationButTheClosesAndRemove) {
  files.openOutput(1, "out.txt");
  files.writePieces(1, false, "kept");
  interrupts.requestBreak();
  PooledText line(pool);
  EXPECT_THROW(files.openInput(2, "out.txt"), BreakRequest);
  EXPECT_THROW(files.writePieces(1, false, "x"), BreakRequest);
  EXPECT_THROW(files.fileSize(1), BreakRequest);
  // Number 1 is open for output, where this read would otherwise fail with inputPastEnd, so the
  // break is looked at before the kind.
  EXPECT_THROW(files.readLine(1, line), BreakRequest);
  EXPECT_THROW(files.atEnd(1), BreakRequest);
  files.closeAll();
  EXPECT_EQ(dir.readFile("out.txt"), "kept");
  files.removeFile("out.txt");
  EXPECT_FALSE(dir.exists("out.txt"));
}

TEST_F(FileTableRulesTest, RemoveFileAcceptsAMissingFileAndMapsOtherRefusals) {
  dir.writeFile("PELSUND.SNG", "200,8,1,2\r\n");
  files.removeFile("PELSUND.SNG");
  EXPECT_FALSE(dir.exists("PELSUND.SNG"));
  files.removeFile("PELSUND.SNG");
  expectFailure(failure::pathNotFound, [&] { files.removeFile("nodir/PELSUND.SNG"); });
  // The file is already gone, so this refusal comes from the armed fault alone.
  fileSystem.failCall(Call::remove, 1, EACCES);
  const std::string why =
      expectFailure(failure::pathFileAccessError, [&] { files.removeFile("PELSUND.SNG"); });
  EXPECT_EQ(why, "PELSUND.SNG: cannot remove: Permission denied");
  fileSystem.failCall(Call::remove, 1, EROFS);
  expectFailure(failure::permissionDenied, [&] { files.removeFile("PELSUND.SNG"); });
}

}  // namespace
}  // namespace tarvek::testsupport
