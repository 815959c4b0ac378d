#pragma once

#include <string_view>

#include "failure/interrupts.h"
#include "platform/console_device.h"

namespace tarvek {

/// The run's console output under the 80-column line rule: before each shown item that would
/// run past column 80 on a line that is not empty, a line end is shown first (an item too long
/// even for an empty line is shown whole). Line ends are CR LF, and a CR or LF inside a text is
/// shown as CR LF too. Redirected output gets the exact CP437 bytes; a UTF-8 terminal gets them
/// converted to UTF-8. Every byte is shown at once.
class Console {
 public:
  static constexpr int lineWidth = 80;

  Console(ConsoleDevice& device, const Interrupts& interrupts);

  /// True when standard output is not a terminal.
  bool redirected() const noexcept { return redirected_; }
  /// Where the next byte will stand on the current line, from 0.
  int cursorColumn() const noexcept { return cursorColumn_; }

  /// Clears a terminal screen and homes the cursor; writes nothing into redirected output.
  void clearScreen();
  /// Shows `text` under the line rule, then a line end. Makes a break check first.
  void showLine(std::string_view text);
  /// Shows `text` under the line rule. Makes a break check first.
  void showText(std::string_view text);
  /// Shows the printed number form (the number's text and one blank) as one item.
  void showNumber(float value);

  // The ends of a run write through these: they make no break check and apply no line rule.

  /// Writes a line end.
  void writeLineEnd();
  /// Writes `text` at the current position.
  void writeText(std::string_view text);
  /// The key prompt, only when standard input and output are both terminals: a line end,
  /// "Beliebige Taste zum Fortsetzen drücken", a short pause, typed keys discarded, one key
  /// awaited, a line end.
  void keyPrompt();
  /// Throws away keys typed so far (before the break notice).
  void discardTypedInput();
  /// One line of English on standard error; control bytes in it (from a dossier or an answer)
  /// are written out as escapes (see `escapeControlBytes`).
  void writeDiagnostic(std::string_view line);
  /// Writes `bytes` to standard output exactly as they are: no line rule, no line ends of its
  /// own and no conversion for a terminal. For output that another program reads.
  void writeBytes(std::string_view bytes);

 private:
  void showItem(std::string_view item, bool withLineEnd);
  void emit(std::string_view bytes, bool lineEndFirst, bool withLineEnd);

  ConsoleDevice& device_;
  // A copy of the handle: the break check is made before every step, one load less.
  const Interrupts interrupts_;
  bool redirected_;
  bool inputIsTerminal_;
  bool utf8_;
  int cursorColumn_ = 0;
};

}  // namespace tarvek
