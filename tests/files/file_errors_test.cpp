/*
 * Makes system calls fail on purpose and checks which failure number the file table raises and
 * that the table stays usable. A fault is armed with failCall and hits a later call of that sort,
 * so it has to be armed before the open, write or close it is meant for. Afterwards the tests look
 * at the pool, the open handles and the bytes in the file, or use the same file number again,
 * which would be refused if the failed call had kept it.
 */
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_table_fixture.h"

namespace tarvek::testsupport {
namespace {

class FileErrorsTest : public FileTableTest {
 protected:
  void open(FileKind kind, int number, const std::string& name) {
    switch (kind) {
      case FileKind::probe:
        files.openProbe(number, name);
        break;
      case FileKind::append:
        files.openAppend(number, name);
        break;
      case FileKind::input:
        files.openInput(number, name);
        break;
      case FileKind::output:
        files.openOutput(number, name);
        break;
    }
  }
};

constexpr FileKind allKinds[] = {FileKind::probe, FileKind::append, FileKind::input,
                                 FileKind::output};

// One refused open: the errno that is injected and the failure number it must become. The same
// errno can map differently by kind: EMFILE gives 75 for probe and append, 53 for input and 67 for
// output.
struct OpenCase {
  FileKind kind;
  int error;
  int number;
};

TEST_F(FileErrorsTest, RefusedOpensOfAnExistingFileMapByKind) {
  const std::vector<OpenCase> cases = {
      {FileKind::probe, EACCES, 75},   {FileKind::append, EACCES, 75},
      {FileKind::input, EACCES, 75},   {FileKind::output, EACCES, 75},
      {FileKind::probe, EPERM, 75},    {FileKind::probe, EROFS, 70},
      {FileKind::append, EROFS, 70},   {FileKind::input, EROFS, 70},
      {FileKind::output, ETXTBSY, 70}, {FileKind::probe, EMFILE, 75},
      {FileKind::append, EMFILE, 75},  {FileKind::input, EMFILE, 53},
      {FileKind::output, EMFILE, 67},  {FileKind::output, ENFILE, 67},
      {FileKind::input, ELOOP, 53},
  };
  dir.writeFile("f.txt", "data");
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " errno " << c.error);
    // A refused open may be tried again with other access, up to three times for a probe, so three
    // faults are armed to refuse the whole chain. A kind that gives up sooner leaves some unused,
    // and clearFaults keeps those from hitting the next case.
    for (int nth = 1; nth <= 3; ++nth) fileSystem.failCall(Call::open, nth, c.error);
    expectFailure(c.number, [&] { open(c.kind, 1, "f.txt"); });
    fileSystem.clearFaults();
  }
  EXPECT_EQ(pool.used(), 0u);
  EXPECT_EQ(fileSystem.openHandles(), 0u);
  EXPECT_EQ(dir.readFile("f.txt"), "data");
}

TEST_F(FileErrorsTest, MissingPathsFilesAndRefusedCreatesMapByKind) {
  dir.writeFile("plain.txt", "");
  std::filesystem::create_directory(dir.pathOf("sub"));
  for (FileKind kind : allKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    expectFailure(failure::pathNotFound, [&] { open(kind, 1, "nodir/f.txt"); });
    expectFailure(failure::pathNotFound, [&] { open(kind, 1, "plain.txt/f.txt"); });
    expectFailure(failure::pathFileAccessError, [&] { open(kind, 1, "sub"); });
    // Input does not create a file, so a missing one is the failure itself; the other kinds go on
    // to a create call, which is refused next.
    if (kind == FileKind::input) {
      expectFailure(failure::fileNotFound, [&] { open(kind, 1, "missing.txt"); });
      continue;
    }
    fileSystem.failCall(Call::create, 1, ENOSPC);
    // A full disk at the create counts as tooManyFiles, while the same ENOSPC at a write is
    // diskFull.
    expectFailure(failure::tooManyFiles, [&] { open(kind, 1, "missing.txt"); });
    fileSystem.failCall(Call::create, 1, EACCES);
    expectFailure(failure::pathFileAccessError, [&] { open(kind, 1, "missing.txt"); });
    EXPECT_FALSE(dir.exists("missing.txt"));
  }
  expectFailure(failure::badFileNameOrNumber, [&] { files.fileSize(1); });
}

TEST_F(FileErrorsTest, DeniedAccessFallsBackInTheKindsOrder) {
  dir.writeFile("tarvek.ein", "x\x1A");
  fileSystem.failCall(Call::open, 1, EACCES);
  fileSystem.failCall(Call::open, 2, EACCES);
  files.openProbe(1, "tarvek.ein");
  EXPECT_EQ(fileSystem.calls(Call::open), 3);
  EXPECT_EQ(files.fileSize(1), 2);
  files.closeFile(1);

  // Write only: the tail cannot be searched, so the line goes behind the Ctrl-Z.
  fileSystem.failCall(Call::open, 1, EACCES);
  files.openAppend(1, "tarvek.ein");
  files.writeLine(1, "");
  files.closeFile(1);
  EXPECT_EQ(dir.readFile("tarvek.ein"), "x\x1A\r\n");

  fileSystem.failCall(Call::open, 1, EACCES);
  fileSystem.failCall(Call::open, 2, EACCES);
  const std::string why =
      expectFailure(failure::pathFileAccessError, [&] { files.openAppend(1, "tarvek.ein"); });
  EXPECT_EQ(why, "tarvek.ein: cannot open for appending: Permission denied");
}

struct WriteCase {
  int error;
  int number;
};

TEST_F(FileErrorsTest, AFailedWriteClosesTheFileDropsItsPendingBytesAndFreesTheNumber) {
  const std::vector<WriteCase> cases = {
      {ENOSPC, 61}, {EDQUOT, 61}, {EIO, 57}, {EROFS, 70}, {ETXTBSY, 70}, {EBADF, 75},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.error);
    files.openOutput(2, "out.txt");
    files.openOutput(3, "other.txt");
    files.writePieces(3, false, "other");
    fileSystem.failCall(Call::write, 1, c.error, "out.txt");
    // 600 bytes exceed the 512-byte buffer, so the write out and its failure happen inside this
    // call and not at the close.
    expectFailure(c.number, [&] { files.writePieces(2, false, std::string(600, 'a')); });
    // Counted after the failed write, so that closeAll may add just one: the five bytes of file 3.
    // A second one would mean that file 2 still held its bytes.
    const auto writesBefore = fileSystem.writeSizes().size();
    expectFailure(failure::badFileNameOrNumber, [&] { files.fileSize(2); });
    files.closeAll();
    EXPECT_EQ(fileSystem.writeSizes().size(), writesBefore + 1);  // "other" alone
    EXPECT_EQ(dir.readFile("out.txt"), "");
    EXPECT_EQ(dir.readFile("other.txt"), "other");
    EXPECT_EQ(pool.used(), 0u);
  }
}

TEST_F(FileErrorsTest, AShortWriteIsAFullDisk) {
  files.openOutput(2, "tarvek.out");
  // Only 100 bytes of the 512-byte block fit. They stay in the file, and the shortfall is raised
  // as a failure instead of passing unnoticed.
  fileSystem.fillDiskAfter(100);
  const std::string why =
      expectFailure(failure::diskFull, [&] { files.writePieces(2, false, std::string(600, 'a')); });
  EXPECT_EQ(why, "tarvek.out: cannot write: No space left on device");
  EXPECT_EQ(dir.readFile("tarvek.out"), std::string(100, 'a'));
  files.openOutput(2, "tarvek.out");
}

TEST_F(FileErrorsTest, FailedReadsSeeksCutsAndClosesReleaseTheFile) {
  dir.writeFile("in.txt", "a\r\n");
  dir.writeFile("old.txt", "old");
  fileSystem.failCall(Call::read, 1, EIO);
  // Opening reads nothing yet, so the read fault armed above comes out at atEnd.
  files.openInput(1, "in.txt");
  expectFailure(failure::deviceIoError, [&] { files.atEnd(1); });
  files.openInput(1, "in.txt");

  fileSystem.failCall(Call::seek, 1, EIO);
  expectFailure(failure::deviceIoError, [&] { files.openAppend(2, "log.txt"); });
  files.openAppend(2, "log.txt");

  fileSystem.failCall(Call::seek, 1, EBADF);
  expectFailure(failure::pathFileAccessError, [&] { files.fileSize(1); });
  files.openInput(1, "in.txt");

  // Nothing is written here, so the cut of the old content is left to the close; when that cut
  // fails, the old bytes survive.
  files.openOutput(3, "old.txt");
  fileSystem.failCall(Call::truncate, 1, EIO);
  expectFailure(failure::deviceIoError, [&] { files.closeFile(3); });
  EXPECT_EQ(dir.readFile("old.txt"), "old");

  files.openOutput(3, "new.txt");
  files.writePieces(3, false, "kept");
  fileSystem.failCall(Call::close, 1, EIO);
  expectFailure(failure::deviceIoError, [&] { files.closeFile(3); });
  EXPECT_EQ(dir.readFile("new.txt"), "kept");
  files.openOutput(3, "new.txt");

  // Every handle was given back on the way.
  files.closeAll();
  EXPECT_EQ(fileSystem.openHandles(), 0u);
}

}  // namespace
}  // namespace tarvek::testsupport
