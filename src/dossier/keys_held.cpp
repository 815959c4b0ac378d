/*
 * Gathers, line by line, which of the run's keys were held and a short list of the records' own
 * keys.
 */
#include "dossier/keys_held.h"

#include <algorithm>

#include "dossier/key_rules.h"

namespace tarvek {

void KeysHeld::note(std::string_view line, bool carriesAddress, bool carriesDescription) {
  addressHeld_ = addressHeld_ || carriesAddress;
  descriptionHeld_ = descriptionHeld_ || carriesDescription;
  complete_ = addressHeld_ && descriptionHeld_;
  const std::size_t colon = firstColonBlank(line);
  // The flags are already updated here, so a full list or a line without ": " ends only the
  // collecting.
  if (colon == std::string_view::npos || keysSeen_.size() == keysKept) return;
  const std::string_view key = line.substr(0, colon);
  if (std::find(keysSeen_.begin(), keysSeen_.end(), key) == keysSeen_.end()) {
    keysSeen_.emplace_back(key);
  }
}

}  // namespace tarvek
