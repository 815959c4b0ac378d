#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace tarvek {

/// Whether the records held the run's address and description keys, and, for a run that
/// missed one of them, the first keys the records did hold, as written: what tells a user of a
/// misspelt key what the dossier calls it. The scanner notes lines only while a key is missing,
/// so a dossier that holds both in its first record costs one test a line.
class KeysHeld {
 public:
  /// How many of the records' own keys are kept.
  static constexpr std::size_t keysKept = 5;

  /// `withDescription`: whether the run has a description key to look for.
  explicit KeysHeld(bool withDescription) noexcept
      : descriptionHeld_(!withDescription), complete_(false) {}

  /// Whether both keys were held: then nothing more needs noting.
  bool complete() const noexcept { return complete_; }
  bool addressHeld() const noexcept { return addressHeld_; }
  /// True as well when the run has no description key.
  bool descriptionHeld() const noexcept { return descriptionHeld_; }
  /// The first distinct keys of the record lines, as written; at most `keysKept`.
  const std::vector<Text>& keysSeen() const noexcept { return keysSeen_; }

  /// Notes a trimmed record line: whether it carried the address or the description key, and
  /// its own key (the bytes before its first ": ").
  void note(std::string_view line, bool carriesAddress, bool carriesDescription);

 private:
  bool addressHeld_ = false;
  bool descriptionHeld_;
  bool complete_;
  std::vector<Text> keysSeen_;
};

}  // namespace tarvek
