/*
 * Turns a break into a BreakRequest exception that unwinds the running work.
 */
#include "textio/interrupts.h"

#include "textio/fatal_error.h"

namespace tarvek {

void Interrupts::raiseBreak() { throw BreakRequest(); }

}  // namespace tarvek
