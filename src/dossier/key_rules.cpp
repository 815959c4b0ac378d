#include "dossier/key_rules.h"

namespace tarvek {

std::size_t firstColonBlank(std::string_view text) {
  // Colon by colon: a line seldom holds more than one.
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    if (colon == std::string_view::npos || colon + 1 == text.size()) return std::string_view::npos;
    if (text[colon + 1] == ' ') return colon;
    from = colon + 1;
  }
}

RecordKeys::RecordKeys(const RunSettings& settings)
    : description(settings.name.empty() ? Text() : concat(settings.name, ": ")),
      address(concat(settings.column, ": ")),
      geocodedAddress(concat(concat("geo", settings.column), ": ")) {}

}  // namespace tarvek
