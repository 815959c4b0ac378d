/*
 * Sends a number's printed form through the same break check and line rule as other shown items.
 */
#include "console/console.h"
#include "text/number_text.h"

namespace tarvek {

void Console::showNumber(float value) { showItem(printedNumber(value), false); }

}  // namespace tarvek
