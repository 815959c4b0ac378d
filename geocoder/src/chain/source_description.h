#pragma once

#include <map>
#include <string>

#include "online/answer_cache.h"

namespace pelsund {

/// One source of a chain as a list of settings, so that the default chain and a configuration
/// file describe sources alike.
struct SourceDescription {
  /// What the source is: "gazetteer", "osm-index" or "towns" (see `makeSource`).
  std::string kind;
  /// The name that `pelsund lookup` shows for its answers.
  std::string name;
  /// An answer at or above this accuracy ends the chain; a lower one is kept in case no later
  /// source does better.
  int minAccuracy = 1;
  /// The settings of its kind, such as "path" or "required" (see `makeSource`).
  std::map<std::string, std::string> settings;
  /// The answer cache of a server source.
  AnswerCacheOptions answerCache;
};

}  // namespace pelsund
