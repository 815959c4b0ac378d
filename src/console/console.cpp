#include "console/console.h"

#include <array>
#include <cstring>
#include <string>

#include "text/cp437.h"
#include "text/text.h"

namespace tarvek {
namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view clearAndHome = "\x1b[H\x1b[2J";
constexpr std::string_view keyPromptText = "Beliebige Taste zum Fortsetzen dr\201cken";
constexpr int keyPromptPauseTurns = 200 * 1000;

bool isLineBreakByte(char byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

Console::Console(ConsoleDevice& device, const Interrupts& interrupts)
    : device_(device),
      interrupts_(interrupts),
      redirected_(!device.outputIsTerminal()),
      inputIsTerminal_(device.inputIsTerminal()),
      utf8_(!redirected_ && device.terminalUsesUtf8()) {}

void Console::clearScreen() {
  if (redirected_) return;
  device_.write(clearAndHome);
  cursorColumn_ = 0;
}

void Console::showLine(std::string_view text) { showItem(text, true); }

void Console::showText(std::string_view text) { showItem(text, false); }

void Console::writeLineEnd() {
  device_.write(lineEnd);
  cursorColumn_ = 0;
}

void Console::writeText(std::string_view text) { emit(text, false, false); }

void Console::keyPrompt() {
  if (redirected_ || !inputIsTerminal_) return;
  writeLineEnd();
  writeText(keyPromptText);
  // A short pause before the typed keys are thrown away, so a key pressed in the very moment
  // the run ended is not taken as the answer.
  volatile int turn = 0;
  while (turn < keyPromptPauseTurns) turn = turn + 1;
  device_.discardTypedInput();
  device_.waitForKey();
  writeLineEnd();
}

void Console::discardTypedInput() { device_.discardTypedInput(); }

void Console::writeDiagnostic(std::string_view line) {
  device_.writeDiagnostic(escapeControlBytes(line));
}

void Console::writeBytes(std::string_view bytes) {
  if (!bytes.empty()) device_.write(bytes);
}

void Console::showItem(std::string_view item, bool withLineEnd) {
  interrupts_.checkBreak();
  const int length = static_cast<int>(item.size());
  emit(item, cursorColumn_ != 0 && cursorColumn_ + length > lineWidth, withLineEnd);
}

void Console::emit(std::string_view bytes, bool lineEndFirst, bool withLineEnd) {
  // Every byte may become a line end of two, and a line end may go before and after: an item
  // as short as a progress mark is composed on the stack.
  std::array<char, 64> shortItem;
  std::string longItem;
  char* start = shortItem.data();
  if (const std::size_t longest = 2 * bytes.size() + 2 * lineEnd.size();
      longest > shortItem.size()) {
    longItem.resize(longest);
    start = longItem.data();
  }
  char* out = start;
  const auto put = [&out](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  };
  if (lineEndFirst) {
    put(lineEnd);
    cursorColumn_ = 0;
  }
  for (char byte : bytes) {
    if (isLineBreakByte(byte)) {
      // A CR or LF alone would leave the cursor half way; both are shown as a full line end.
      put(lineEnd);
      cursorColumn_ = 0;
      continue;
    }
    // A terminal wraps a byte that would stand beyond the last column onto the next line.
    if (!redirected_ && cursorColumn_ == lineWidth) cursorColumn_ = 0;
    *out++ = byte;
    ++cursorColumn_;
  }
  if (withLineEnd) {
    put(lineEnd);
    cursorColumn_ = 0;
  }
  // One write per item, with the line end that goes before it: what is shown reaches the screen
  // at once, nothing waits in a buffer, and a progress mark costs one write even where it
  // begins a new line.
  const std::string_view cp437(start, static_cast<std::size_t>(out - start));
  if (utf8_) {
    device_.write(cp437ToUtf8(cp437));
  } else {
    device_.write(cp437);
  }
}

}  // namespace tarvek
