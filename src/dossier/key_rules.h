#pragma once

#include <string_view>

#include "driver/run_settings.h"
#include "textio/text.h"

namespace tarvek {

/// Whether the trimmed `line` carries `keyText` (a key followed by ": "): its first
/// `keyText.size()` bytes equal the key text with A to Z folded. A line shorter than the key
/// text never carries it, so a key line without a value carries no key.
/// Inline: every line of a dossier is tested against five keys.
inline bool hasKey(std::string_view line, std::string_view keyText) {
  const std::size_t n = keyText.size();
  if (line.size() < n) return false;
  const auto fold = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (fold(line[i]) != fold(keyText[i])) return false;
  }
  return true;
}

/// The position (from 0) of the first ": " of `text`; npos when it holds none. A line that
/// carries a key has its first ": " where the key text has its own, so comparing these
/// positions settles most key tests without looking at the key.
std::size_t firstColonBlank(std::string_view text);

/// The value of a key line: everything after the first ": " of the whole line.
std::string_view keyValue(std::string_view line);

/// The key texts a run tests every record line against, each ending in ": " and lower-cased.
struct RecordKeys {
  explicit RecordKeys(const RunSettings& settings);

  static constexpr std::string_view longitude = "geolaenge: ";
  static constexpr std::string_view latitude = "geobreite: ";
  /// `name` + ": ", or empty when the run has no description key.
  Text description;
  /// `column` + ": ".
  Text address;
  /// "geo" + `column` + ": ".
  Text geocodedAddress;
};

}  // namespace tarvek
