/*
 * Throws `BreakRequest` out of line, which keeps the inline `checkBreak` small.
 */
#include "failure/interrupts.h"

#include "failure/fatal_error.h"

namespace tarvek {

void Interrupts::raiseBreak() { throw BreakRequest(); }

}  // namespace tarvek
