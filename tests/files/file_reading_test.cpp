#include <string>
#include <vector>

#include "files/file_table_fixture.h"

namespace tarvek::testsupport {
namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

class ReadLineTest : public FileTableTest {};

TEST_F(ReadLineTest, SplitsLinesAtCrAndStopsAtCtrlZ) {
  const std::string x511(511, 'x');
  const std::string x512(512, 'x');
  // Every byte below 0x20 but NUL, LF, CR and Ctrl-Z, in the same 16 bytes as a line end.
  std::string controls;
  for (char c = 1; c < 0x20; ++c) {
    if (c != '\n' && c != '\r' && c != '\x1A') controls += c;
  }
  // x511 puts the following byte last in the first block, x512 puts it first in the second. In
  // x511 + "\n\rb" the LF is byte 512 and the CR opens the next block, so the reader has to
  // remember the LF to take the CR as ordinary. Ctrl-Z is written \032 before a letter such as c,
  // because \x1A would draw the hex digits c and d into the escape.
  const std::vector<ReadCase> cases = {
      {"CR LF line ends", "a\r\nb\r\n", {"a", "b"}},
      {"a CR alone ends a line", "a\rb", {"a", "b"}},
      {"CR CR LF gives an empty line", "a\r\r\n", {"a", ""}},
      {"two CRs give two empty lines", "\r\r", {"", ""}},
      {"last line without line end", "x", {"x"}},
      {"empty line", "\r\n", {""}},
      {"LF is ordinary", "a\nb\r\n", {"a\nb"}},
      {"a file with LF line ends is one line", "a\nb\n", {"a\nb\n"}},
      {"a CR right after an LF is ordinary", "a\n\rb\r\n", {"a\n\rb"}},
      {"only the CR right after the LF", "a\n\rb\rc", {"a\n\rb", "c"}},
      {"NUL is dropped", "a\0b\r\n"s, {"ab"}},
      {"a NUL alone is still a byte to read", "a\r\n\0"s, {"a", ""}},
      {"Ctrl-Z ends the text", "a\r\n\x1Arest\r\n", {"a"}},
      {"Ctrl-Z inside a line", "ab\032cd", {"ab"}},
      {"Ctrl-Z after a CR", "a\r\x1A\n", {"a"}},
      {"empty file", "", {}},
      {"Ctrl-Z alone", "\x1A", {}},
      {"a line over several blocks", std::string(2000, 'y') + "\r\n", {std::string(2000, 'y')}},
      {"LF ends a block, CR begins the next", x511 + "\n\rb\r\n", {x511 + "\n\rb"}},
      {"CR ends a block, LF begins the next", x511 + "\r\nb", {x511, "b"}},
      {"Ctrl-Z begins the second block", x512 + "\032more", {x512}},
      {"NUL ends a block", x511 + "\0"s + "z\r\n", {x511 + "z"}},
      {"CR LF ends a block", std::string(510, 'x') + "\r\nb\r\n", {std::string(510, 'x'), "b"}},
      {"LF ends a block after a line end",
       "a\r" + x511.substr(2) + "\nb\r\n",
       {"a", x511.substr(2) + "\nb"}},
      {"a line whole in the second block", x511 + "\r" + "ab\r\ncd\r\n", {x511, "ab", "cd"}},
      {"other control bytes are ordinary",
       controls + "\r\n" + controls + "\t\x1B",
       {controls, controls + "\t\x1B"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.writeFile("in.txt", c.bytes);
    files.openInput(1, "in.txt");
    // The same file is open under two numbers, each with its own position, so both kinds of holder
    // read it from the start.
    files.openInput(2, "in.txt");
    EXPECT_EQ(readAllLines<PooledText>(1), c.lines);
    EXPECT_EQ(readAllLines<InputLine>(2), c.lines);
    files.closeAll();
  }
}

// A Ctrl-Z that other bytes follow is found, on the line `readLine` would be reading, and the
// input file is read from its start afterwards; Ctrl-Z bytes alone at the end are a DOS
// editor's and hide nothing.
TEST_F(ReadLineTest, FindsACtrlZThatHidesText) {
  std::string manyLines;
  for (int i = 0; i < 1000; ++i) manyLines += "ab\r\n";
  // 65,535 bytes: the first read of the search ends right behind them.
  std::string chunk;
  for (int i = 0; i < 1023; ++i) chunk += std::string(62, 'x') + "\r\n";
  chunk += std::string(63, 'x');
  const struct {
    const char* what;
    std::string bytes;
    std::int64_t line;  // 0: nothing hidden
    std::int64_t offset;
  } cases[] = {
      {"no Ctrl-Z", "a\r\nb\r\n", 0, 0},
      {"one at the end", "a\r\n\x1A", 0, 0},
      {"several at the end", "a\r\n\x1A\x1A\x1A", 0, 0},
      {"text behind it",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       3, 6},
      {"inside a line",
       "ab\x1A"
       "cd",
       1, 2},
      {"more Ctrl-Zs, then text",
       "a\x1A\x1A"
       "b",
       1, 1},
      {"CR alone, LF CR, CR CR LF before it",
       "a\rb\n\rc\r\r\n\x1A"
       "x",
       4, 9},
      {"NUL behind it", "a\r\n\x1A\0"s, 2, 3},
      {"the text in the next read",
       chunk + "\x1A"
               "y",
       1024, 65535},
      {"only Ctrl-Zs in the next read", chunk + "\x1A\x1A\x1A", 0, 0},
      {"a thousand lines before it",
       manyLines + "\x1A"
                   "z",
       1001, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.writeFile("in.txt", c.bytes);
    files.openInput(1, "in.txt");
    files.openInput(2, "in.txt");
    const std::optional<EarlyEndOfText> found = files.findEarlyEndOfText(1);
    EXPECT_EQ(found ? found->line : 0, c.line);
    EXPECT_EQ(found ? found->offset : 0, c.offset);
    EXPECT_EQ(readAllLines<InputLine>(1), readAllLines<InputLine>(2));
    files.closeAll();
  }
}

// A read that fails in the search ends the run as a failed read of a line does, with the file
// closed: passed over, it would let the text behind a Ctrl-Z go unread.
TEST_F(ReadLineTest, AFailedReadInTheSearchForACtrlZEndsTheRun) {
  dir.writeFile("in.txt",
                "a\r\n\x1A"
                "b\r\n");
  for (int nth = 1; nth <= 2; ++nth) {
    SCOPED_TRACE(nth);
    files.openInput(1, "in.txt");
    fileSystem.failCall(Call::read, nth, EIO);
    expectFailure(failure::deviceIoError, [&] { files.findEarlyEndOfText(1); });
    files.closeAll();
  }
}

TEST_F(ReadLineTest, ALineHeldInTheBlockIsChargedAsACopyWouldBe) {
  dir.writeFile("in.txt", "abc\r\n" + std::string(600, 'y') + "\r\nz\r\n");
  files.openInput(1, "in.txt");
  InputLine line(pool);
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "abc");
  EXPECT_EQ(pool.used(), 512u + StringPool::footprint(3));
  // The 600 bytes run past the end of the first block. Their charge replaces the one for "abc" and
  // is not added to it.
  files.readLine(1, line);
  EXPECT_EQ(line.size(), 600u);
  EXPECT_EQ(pool.used(), 512u + StringPool::footprint(600));
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "z");
  EXPECT_EQ(pool.used(), 512u + StringPool::footprint(1));
}

TEST_F(ReadLineTest, ALineHeldInTheBlockEndsTheRunWithFailure14WhenThePoolRunsOut) {
  // Leaves room for the buffer and a 6-byte footprint.
  PooledText heldElsewhere(pool, std::string(StringPool::capacity - 512 - 8, 'h'));
  dir.writeFile("in.txt", "abc\r\nabcde\r\n");
  files.openInput(1, "in.txt");
  InputLine line(pool);
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "abc");
  // The five bytes no longer fit beside what is held. The line is left empty, so that "abc" cannot
  // be taken for the new text.
  expectFailure(failure::outOfStringSpace, [&] { files.readLine(1, line); });
  EXPECT_EQ(line.size(), 0u);
}

TEST_F(ReadLineTest, AtEndConsumesNothing) {
  dir.writeFile("in.txt", "a\r\nb");
  files.openInput(1, "in.txt");
  PooledText line(pool);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(files.atEnd(1));
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "a");
  EXPECT_FALSE(files.atEnd(1));
  files.readLine(1, line);
  EXPECT_EQ(line.view(), "b");
  EXPECT_TRUE(files.atEnd(1));
}

TEST_F(ReadLineTest, ALineMayHold32766BytesButNotOneMore) {
  dir.writeFile("ok.txt", std::string(32766, 'a') + "\r\n");
  dir.writeFile("long.txt", std::string(32767, 'a') + "\r\n");
  files.openInput(1, "ok.txt");
  files.openInput(2, "long.txt");
  PooledText line(pool);
  files.readLine(1, line);
  EXPECT_EQ(line.size(), 32766u);
  expectFailure(failure::illegalFunctionCall, [&] { files.readLine(2, line); });
}

TEST_F(ReadLineTest, ALineGrowsInThePoolAndEndsTheRunWithFailure14WhenItRunsOut) {
  PooledText heldElsewhere(pool, std::string(40000, 'h'));
  dir.writeFile("in.txt", std::string(20000, 'a') + "\r\n");
  files.openInput(1, "in.txt");
  PooledText line(pool);
  // 20000 bytes are below the line limit of 32766, so it is the pool that stops this line. The
  // growth is refused without the charge ever standing above the capacity afterwards.
  expectFailure(failure::outOfStringSpace, [&] { files.readLine(1, line); });
  EXPECT_LE(pool.used(), StringPool::capacity);
}

TEST_F(ReadLineTest, OpenFilesChargeTheirBuffersToThePool) {
  dir.writeFile("in.txt", "");
  files.openInput(1, "in.txt");
  EXPECT_EQ(pool.used(), 512u);
  files.openProbe(2, "probe.txt");
  // A probe's buffer is charged with 128 bytes, not 512.
  EXPECT_EQ(pool.used(), 640u);
  files.closeAll();
  EXPECT_EQ(pool.used(), 0u);
}

TEST_F(ReadLineTest, InputIsReadInBlocksOf512Bytes) {
  dir.writeFile("in.txt", std::string(1500, 'a') + "\r\n");
  files.openInput(1, "in.txt");
  PooledText line(pool);
  files.readLine(1, line);
  // The 1502 bytes arrive as 512, 512 and 478. The end is known only after a fourth read that
  // gives nothing, and that read is left to atEnd.
  EXPECT_EQ(fileSystem.calls(Call::read), 3);
  EXPECT_TRUE(files.atEnd(1));
  EXPECT_EQ(fileSystem.calls(Call::read), 4);
}

}  // namespace
}  // namespace tarvek::testsupport
