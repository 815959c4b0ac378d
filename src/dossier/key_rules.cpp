#include "dossier/key_rules.h"

namespace tarvek {

std::string_view keyValue(std::string_view line) {
  // The first ": " stands within the first few bytes of a key line: a plain scan finds it
  // sooner than a general search.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == ':' && line[i + 1] == ' ') return line.substr(i + 2);
  }
  return restFrom(line, 2);
}

RecordKeys::RecordKeys(const RunSettings& settings)
    : description(settings.name.empty() ? Text() : concat(settings.name, ": ")),
      address(concat(settings.column, ": ")),
      geocodedAddress(concat(concat("geo", settings.column), ": ")) {}

}  // namespace tarvek
