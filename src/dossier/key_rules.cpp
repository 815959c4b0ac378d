/*
 * Prepares a run's key texts once, so that each line can be tested a word at a time without being
 * folded.
 */
#include "dossier/key_rules.h"

namespace tarvek {

std::size_t firstColonBlank(std::string_view text) {
  // Colon by colon: a line seldom holds more than one.
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    // A colon in last place has no byte after it, so the search stops before reading one. In "a:b:
    // c" the colon at 1 is passed over and 3 is returned.
    if (colon == std::string_view::npos || colon + 1 == text.size()) return std::string_view::npos;
    if (text[colon + 1] == ' ') return colon;
    from = colon + 1;
  }
}

namespace {

Text caseBitsOf(std::string_view folded) {
  Text bits(folded.size(), '\0');
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] >= 'a' && folded[i] <= 'z') bits[i] = 'a' - 'A';
  }
  return bits;
}

}  // namespace

// The later members are built from `folded_` and `caseBits_`, so those must stay declared first.
// Without ": " the shortest length is npos, which no line reaches. For a key text of five bytes
// the mask covers five, so the value's bytes don't disturb the first comparison.
KeyText::KeyText(std::string_view keyText)
    : folded_(lowerAscii(keyText)),
      caseBits_(caseBitsOf(folded_)),
      colon_(firstColonBlank(keyText)),
      shortestLine_(colon_ == std::string_view::npos ? std::string_view::npos : keyText.size()),
      head_(headWord(folded_)),
      headCase_(headWord(caseBits_)),
      headMask_(headWord(Text(folded_.size(), '\xFF'))) {}

RecordKeys::RecordKeys(std::string_view column, std::string_view name)
    : description(name.empty() ? Text() : concat(name, ": ")),
      address(concat(column, ": ")),
      geocodedAddress(concat(concat("geo", column), ": ")) {}

}  // namespace tarvek
