/*
 * Drives Console against a fake device that records the bytes it gets, and checks those bytes
 * together with the cursor column. showText and showLine keep the 80-column rule and stop on a
 * pending break; writeText and writeLineEnd do neither. Whether the device is a terminal, and
 * whether it takes UTF-8, decides wrapping, conversion, clearing and the key prompt, so the tests
 * set these flags before they build the Console.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "failure/fatal_error.h"
#include "support/fake_console_device.h"

namespace tarvek {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  Console makeConsole() { return Console(device, interrupts); }

  FakeConsoleDevice device;
  // Declared before `interrupts`, which is initialised from it; members are initialised in this
  // order.
  volatile std::sig_atomic_t breakFlag = 0;
  Interrupts interrupts{breakFlag};
};

TEST_F(ConsoleTest, MarksFillLinesOfEightyAndShowLineEndsTheLine) {
  Console console = makeConsole();
  // The 81st mark finds column 80 full and begins a new line, which leaves 85 - 80 = 5 marks on
  // it.
  for (int i = 0; i < 85; ++i) console.showText("+");
  EXPECT_EQ(device.output, std::string(80, '+') + "\r\n" + std::string(5, '+'));
  EXPECT_EQ(console.cursorColumn(), 5);

  console.showLine("");
  EXPECT_EQ(device.output, std::string(80, '+') + "\r\n" + std::string(5, '+') + "\r\n");
  EXPECT_EQ(console.cursorColumn(), 0);

  // At column 0 the line end is still written, so this gives an empty line.
  console.showLine("");
  EXPECT_TRUE(device.output.ends_with("+\r\n\r\n"));
}

TEST_F(ConsoleTest, ItemBeginsANewLineOnlyWhenItWouldRunPastColumnEighty) {
  struct Case {
    int column;
    bool newLine;
  };
  // The item has 4 bytes, its blank included: 76 + 4 = 80 still fits, 77 + 4 = 81 does not. After
  // a fit at 76 the column stays 80 until more text comes.
  for (const Case c : {Case{0, false}, Case{76, false}, Case{77, true}, Case{79, true}}) {
    FakeConsoleDevice fresh;
    Console console(fresh, interrupts);
    console.showText(std::string(c.column, '.'));
    console.showText("123 ");
    const std::string expected = std::string(c.column, '.') + (c.newLine ? "\r\n" : "") + "123 ";
    EXPECT_EQ(fresh.output, expected) << "from column " << c.column;
    EXPECT_EQ(console.cursorColumn(), c.newLine ? 4 : c.column + 4);
  }
}

TEST_F(ConsoleTest, ItemTooLongForAnyLineIsShownWhole) {
  Console console = makeConsole();
  const std::string longLine(100, 'x');
  console.showLine(longLine);
  EXPECT_EQ(device.output, longLine + "\r\n");

  // The 100 bytes fit on no line, so they are not split; they only move to a fresh line because
  // column 2 is already in use.
  console.showText("ab");
  console.showText(longLine);
  EXPECT_EQ(device.output, longLine + "\r\nab\r\n" + longLine);
  // A redirected stream counts every byte since the last line end.
  EXPECT_EQ(console.cursorColumn(), 100);
}

TEST_F(ConsoleTest, CarriageReturnOrLineFeedInsideATextIsAFullLineEnd) {
  Console console = makeConsole();
  // CR and LF count separately, so the pair before "g" gives two line ends.
  console.showText("ab\ncd\ref\r\ng");
  EXPECT_EQ(device.output, "ab\r\ncd\r\nef\r\n\r\ng");
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, UtfEightTerminalGetsConvertedTextButColumnsCountCodePageBytes) {
  device.outputTerminal = true;
  device.utf8 = true;
  Console console = makeConsole();
  // The byte \x84 goes out as two bytes, but the column counts it once: 5 + 1 + 6 = 12.
  console.showText("Unzul\x84ssiger");
  EXPECT_EQ(device.output, "Unzul\xC3\xA4ssiger");
  EXPECT_EQ(console.cursorColumn(), 12);
}

TEST_F(ConsoleTest, RedirectedOutputAndOtherTerminalsGetTheCodePageBytes) {
  for (const bool terminal : {false, true}) {
    FakeConsoleDevice fresh;
    fresh.outputTerminal = terminal;
    fresh.utf8 = !terminal;  // a UTF-8 locale does not matter for redirected output
    Console console(fresh, interrupts);
    // The octal escape is needed: after \x9A the "b" would be read as another hex digit.
    console.showLine("\232berlauf \xE1");
    EXPECT_EQ(fresh.output, "\232berlauf \xE1\r\n") << "terminal " << terminal;
  }
}

TEST_F(ConsoleTest, TerminalWrapsLongTextSoTheColumnStaysOnTheScreen) {
  device.outputTerminal = true;
  Console console = makeConsole();
  // The terminal wraps by itself, so no line end is sent and the column is 100 - 80 = 20. Another
  // 60 bytes reach exactly 80, and the next one forces the CR LF.
  console.showText(std::string(100, 'x'));
  EXPECT_EQ(console.cursorColumn(), 20);
  console.showText(std::string(60, 'y'));
  EXPECT_EQ(device.output, std::string(100, 'x') + std::string(60, 'y'));
  EXPECT_EQ(console.cursorColumn(), 80);
  console.showText("z");
  EXPECT_TRUE(device.output.ends_with("y\r\nz"));
}

TEST_F(ConsoleTest, ClearScreenOnlyActsOnATerminal) {
  Console redirected = makeConsole();
  EXPECT_TRUE(redirected.redirected());
  redirected.clearScreen();
  EXPECT_EQ(device.output, "");

  FakeConsoleDevice terminal;
  terminal.outputTerminal = true;
  Console onScreen(terminal, interrupts);
  EXPECT_FALSE(onScreen.redirected());
  onScreen.showText("abc");
  onScreen.clearScreen();
  // The sequences move the cursor home and erase the screen, hence column 0.
  EXPECT_EQ(terminal.output, "abc\x1b[H\x1b[2J");
  EXPECT_EQ(onScreen.cursorColumn(), 0);
}

TEST_F(ConsoleTest, PendingBreakStopsShowingButNotTheWritesOfARunsEnd) {
  Console console = makeConsole();
  // One more byte would still fit, so the break alone is what stops the text.
  console.showText(std::string(79, '.'));
  interrupts.requestBreak();
  EXPECT_THROW(console.showText("x"), BreakRequest);
  EXPECT_THROW(console.showLine("x"), BreakRequest);
  EXPECT_EQ(device.output, std::string(79, '.'));

  // The ends of a run write on regardless, and without a line rule.
  console.writeText("*Unterbrochen*");
  console.writeLineEnd();
  // 79 + 14 = 93 bytes stand on one line here, with no line end put in between.
  EXPECT_EQ(device.output, std::string(79, '.') + "*Unterbrochen*\r\n");
}

TEST_F(ConsoleTest, KeyPromptWaitsForAKeyOnlyWhenInputAndOutputAreTerminals) {
  device.outputTerminal = true;
  device.inputTerminal = true;
  Console console = makeConsole();
  console.showText("+-");
  console.keyPrompt();
  // The prompt starts on its own line because "+-" left the column at 2; the closing line end
  // comes after the key.
  EXPECT_EQ(device.outputAtKeyWait, "+-\r\nBeliebige Taste zum Fortsetzen dr\201cken");
  EXPECT_EQ(device.output, device.outputAtKeyWait + "\r\n");
  EXPECT_EQ(device.discards, 1);
  EXPECT_EQ(device.keyWaits, 1);

  struct Case {
    bool outputTerminal;
    bool inputTerminal;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    FakeConsoleDevice fresh;
    fresh.outputTerminal = c.outputTerminal;
    fresh.inputTerminal = c.inputTerminal;
    Console other(fresh, interrupts);
    other.keyPrompt();
    EXPECT_EQ(fresh.output, "");
    EXPECT_EQ(fresh.keyWaits, 0);
  }
}

}  // namespace
}  // namespace tarvek
