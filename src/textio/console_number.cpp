/*
 * Turns the number into text with printedNumber and hands it to showItem.
 */
#include "textio/console.h"
#include "textio/number_text.h"

namespace tarvek {

void Console::showNumber(float value) { showItem(printedNumber(value), false); }

}  // namespace tarvek
