#include "dossier/key_rules.h"

namespace tarvek {

std::size_t firstColonBlank(std::string_view text) {
  // It stands within the first few bytes of a key line: a plain scan finds it sooner than a
  // general search.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == ':' && text[i + 1] == ' ') return i;
  }
  return std::string_view::npos;
}

std::string_view keyValue(std::string_view line) {
  const std::size_t colon = firstColonBlank(line);
  return restFrom(line, colon == std::string_view::npos ? 2 : static_cast<int>(colon) + 3);
}

RecordKeys::RecordKeys(const RunSettings& settings)
    : description(settings.name.empty() ? Text() : concat(settings.name, ": ")),
      address(concat(settings.column, ": ")),
      geocodedAddress(concat(concat("geo", settings.column), ": ")) {}

}  // namespace tarvek
