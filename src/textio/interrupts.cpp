#include "textio/interrupts.h"

#include "textio/fatal_error.h"

namespace tarvek {

void Interrupts::check() const {
  if (pending()) throw BreakRequest();
}

}  // namespace tarvek
