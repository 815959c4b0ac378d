#pragma once

#include "text/text.h"

namespace tarvek {

/// The keys the command line names, fixed at start-up and read-only afterwards. Both are
/// lower-cased (A to Z only).
struct RunSettings {
  /// The address key: the first argument up to its first ":"; holds no blank.
  Text column;
  float columnLength = 0;
  /// The description key: everything after the first blank of the tail; empty when none.
  Text name;
  float nameLength = 0;
};

}  // namespace tarvek
