/*
 * Builds the one-line refusal, with two commands that convert the file.
 */
#include "dossier/line_end_advice.h"

namespace tarvek {

std::string lineFeedsOnlyRefusal(std::string_view file) {
  const std::string name(file);
  // The doubled backslash leaves a backslash and an r for sed to interpret.
  return name + ": the lines end in LF alone, and Tarvek reads CR LF line ends; convert it " +
         "with  sed -i 's/$/\\r/' " + name + "  (or unix2dos " + name + ")";
}

}  // namespace tarvek
