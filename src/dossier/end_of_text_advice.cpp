#include "dossier/end_of_text_advice.h"

namespace tarvek {

std::string earlyEndOfTextRefusal(std::string_view file, std::int64_t line, std::int64_t offset) {
  const std::string name(file);
  return name + ": a Ctrl-Z on line " + std::to_string(line) + " (byte offset " +
         std::to_string(offset) + ") ends the text there, and Tarvek would not read the " +
         "rest; remove it with  tr -d '\\032' < " + name + " > " + name + ".tmp && mv " + name +
         ".tmp " + name;
}

}  // namespace tarvek
