#include "chain/source_factory.h"

#include "data_error.h"
#include "online/server_source.h"
#include "sources/gazetteer_source.h"
#include "sources/osm_index_source.h"
#include "sources/towns_source.h"

namespace pelsund {
namespace {

const std::string& setting(const SourceDescription& description, const std::string& key) {
  const auto value = description.settings.find(key);
  if (value == description.settings.end()) {
    throw DataError("source " + description.kind + " lacks the setting " + key);
  }
  return value->second;
}

// A setting that may be left out, empty then.
std::string optionalSetting(const SourceDescription& description, const std::string& key) {
  const auto value = description.settings.find(key);
  return value == description.settings.end() ? std::string() : value->second;
}

bool flag(const SourceDescription& description, const std::string& key) {
  const auto value = description.settings.find(key);
  return value != description.settings.end() && value->second == "yes";
}

}  // namespace

std::unique_ptr<Source> makeSource(const SourceDescription& description) {
  if (description.kind == "gazetteer") {
    return std::make_unique<GazetteerSource>(setting(description, "path"),
                                             flag(description, "required"),
                                             optionalSetting(description, "cache"));
  }
  if (description.kind == "osm-index") {
    return std::make_unique<OsmIndexSource>(setting(description, "path"),
                                            flag(description, "required"));
  }
  if (description.kind == "towns") {
    return std::make_unique<TownsSource>(
        TownSources{setting(description, "library"), setting(description, "names"),
                    flag(description, "names-required")},
        optionalSetting(description, "cache"));
  }
  if (serviceKind(description.kind)) {
    return makeServerSource(description.kind, description.settings, description.answerCache);
  }
  throw DataError("unknown source kind " + description.kind);
}

}  // namespace pelsund
