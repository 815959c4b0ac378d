#include "dossier/key_rules.h"

namespace tarvek {

namespace {

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool hasKey(std::string_view line, std::string_view keyText) {
  if (line.size() < keyText.size()) return false;
  for (std::size_t i = 0; i < keyText.size(); ++i) {
    if (foldAscii(line[i]) != foldAscii(keyText[i])) return false;
  }
  return true;
}

std::string_view keyValue(std::string_view line) { return restFrom(line, findText(line, ": ") + 2); }

RecordKeys::RecordKeys(const RunSettings& settings)
    : description(settings.name.empty() ? Text() : concat(settings.name, ": ")),
      address(concat(settings.column, ": ")),
      geocodedAddress(concat(concat("geo", settings.column), ": ")) {}

}  // namespace tarvek
