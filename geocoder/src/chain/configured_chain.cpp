#include "chain/configured_chain.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "chain/default_chain.h"
#include "chain/source_factory.h"
#include "data_error.h"
#include "disk/readable_file.h"
#include "online/server_source.h"
#include "settings/setting_value.h"

namespace pelsund {
namespace {

// What each kind of the configuration is in the chain, and the keys its section may hold
// besides "kind" and "min_accuracy".
struct KindRule {
  const char* configName;
  // The same kind as a `SourceDescription` names it; the two differ for "index", which becomes
  // "osm-index".
  const char* chainKind;
  std::vector<std::string> keys;
};

const std::vector<std::string> serverKeys = {
    "url",          "email", "rate",   "connect_timeout", "timeout", "accept-language",
    "countrycodes", "limit", "api_key"};

const std::vector<KindRule>& kindRules() {
  static const std::vector<KindRule> rules = {
      {"gazetteer", "gazetteer", {"path"}},
      {"index", "osm-index", {"path"}},
      {"towns", "towns", {}},
      {"nominatim", "nominatim", serverKeys},
      {"photon", "photon", serverKeys},
      {"pelias", "pelias", serverKeys},
  };
  return rules;
}

std::string kindList() {
  std::string list;
  for (const KindRule& rule : kindRules())
    list += (list.empty() ? "" : ", ") + std::string(rule.configName);
  return list;
}

// Holds references, so the section and the file name must outlive the reader.
class SectionReader {
 public:
  SectionReader(const ConfigSection& section, const std::string& file)
      : section_(section), file_(file) {}

  [[noreturn]] void fail(int line, const std::string& reason) const {
    throw DataError(file_ + ":" + std::to_string(line) + ": " + reason);
  }
  // A key that is not in the section, such as one the program added itself, is reported at the
  // section's header line.
  [[noreturn]] void failAt(const std::string& key, const std::string& reason) const {
    const ConfigSetting* setting = find(key);
    fail(setting != nullptr ? setting->line : section_.line, reason);
  }
  const ConfigSetting* find(const std::string& key) const {
    for (const ConfigSetting& setting : section_.settings) {
      if (setting.key == key) return &setting;
    }
    return nullptr;
  }

 private:
  const ConfigSection& section_;
  const std::string& file_;
};

// From a minute and a half to a century.
constexpr double leastDays = 0.001;
constexpr double mostDays = 36500;

std::string origin(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// Only the lifetimes that are given replace those in `chain`; with several [cache] sections a
// later one overrides an earlier one, key by key.
void readCacheSection(const ConfigSection& section, const std::string& file,
                      ConfiguredChain& chain) {
  const SectionReader reader(section, file);
  for (const ConfigSetting& setting : section.settings) {
    if (setting.key != "found_days" && setting.key != "not_found_days") {
      reader.fail(setting.line, "[cache] takes found_days and not_found_days, not " + setting.key);
    }
    double days = 0;
    try {
      days = decimalSetting(setting.key, setting.value, leastDays, mostDays);
    } catch (const SettingError& error) {
      reader.fail(setting.line, error.what());
    }
    // The largest value, 36500 days, is 3,153,600,000 seconds, too many for a signed 32-bit
    // integer, hence `long long`. Fractions of a second are cut: 0.001 days is 86.4 seconds and
    // gives 86.
    const auto lifetime = std::chrono::seconds(static_cast<long long>(days * 86400));
    (setting.key == "found_days" ? chain.expiry.found : chain.expiry.notFound) = lifetime;
  }
  chain.expiryOrigin = origin(file, section.line);
}

// The rule of the section's kind; the section must have a name and a known kind.
const KindRule& sectionKind(const ConfigSection& section, const SectionReader& reader) {
  if (section.name.empty()) reader.fail(section.line, "a [source] section needs a name");
  const ConfigSetting* kind = reader.find("kind");
  if (kind == nullptr) reader.fail(section.line, "source " + section.name + " has no kind");
  const auto rule = std::find_if(kindRules().begin(), kindRules().end(),
                                 [&](const KindRule& r) { return kind->value == r.configName; });
  if (rule == kindRules().end()) {
    reader.fail(kind->line, "unknown kind \"" + kind->value + "\" (known: " + kindList() + ")");
  }
  return *rule;
}

// The section's min_accuracy, and its other keys, which must be its kind's.
void readKeys(const ConfigSection& section, const SectionReader& reader, const KindRule& rule,
              SourceDescription& description) {
  for (const ConfigSetting& setting : section.settings) {
    if (setting.key == "kind") continue;
    if (setting.key == "min_accuracy") {
      try {
        description.minAccuracy = static_cast<int>(
            wholeSetting(setting.key, setting.value, lowestAccuracy, highestAccuracy));
      } catch (const SettingError& error) {
        reader.fail(setting.line, error.what());
      }
      continue;
    }
    // An unknown key fails instead of being skipped, so a misspelt one cannot go unnoticed. The
    // keys added further down, "required" and "cache", are in no list and so cannot be set from
    // the file.
    if (std::find(rule.keys.begin(), rule.keys.end(), setting.key) == rule.keys.end()) {
      reader.fail(setting.line,
                  "a " + std::string(rule.configName) + " source takes no " + setting.key);
    }
    // The value is kept as text here; `makeSource` judges it in `checkByBuilding`.
    description.settings[setting.key] = setting.value;
  }
}

// A file kind's path, resolved from the file's place, which must be readable.
void readPath(const ConfigSection& section, const SectionReader& reader, const KindRule& rule,
              const std::string& file, const char* (*lookup)(const char*),
              SourceDescription& description) {
  if (std::find(rule.keys.begin(), rule.keys.end(), "path") == rule.keys.end()) return;
  const ConfigSetting* path = reader.find("path");
  if (path == nullptr) {
    reader.fail(section.line, "a " + std::string(rule.configName) + " source needs a path");
  }
  std::string& resolved = description.settings["path"];
  resolved = resolvePath(path->value, file, lookup);
  if (!readableByCaller(resolved)) {
    reader.fail(path->line, "cannot read " + resolved + ": " + std::strerror(errno));
  }
  description.settings["required"] = "yes";
}

// The towns as the environment sets them, and the gazetteer's index where the default chain
// keeps it.
void takeDefaultSettings(const char* (*lookup)(const char*), SourceDescription& description) {
  // The towns lose nothing when their settings are replaced, since their kind takes no keys of its
  // own. For the gazetteer only "cache" is added, so the path read before stays; `at` throws if
  // the default chain gives its gazetteer no such setting.
  for (const SourceDescription& fallback : defaultChain(lookup)) {
    if (fallback.kind != description.kind) continue;
    if (description.kind == "towns") description.settings = fallback.settings;
    if (description.kind == "gazetteer")
      description.settings["cache"] = fallback.settings.at("cache");
  }
}

// Building the source checks every setting of its kind, while the line is still known.
void checkByBuilding(const ConfigSection& section, const SectionReader& reader,
                     const SourceDescription& description) {
  try {
    // The source made here is discarded. A `SettingError` names its key, which `failAt` traces to
    // a line; another `DataError` can only be placed at the section header.
    makeSource(description);
  } catch (const SettingError& error) {
    reader.failAt(error.key(), "source " + section.name + ": " + error.what());
  } catch (const DataError& error) {
    reader.fail(section.line, "source " + section.name + ": " + error.what());
  }
}

// The order matters: the kind's rule decides which keys are accepted, the default settings go on
// top of them, and the trial build comes last because it needs the whole description. `chain` must
// already hold the cache path and lifetimes that server sources take over.
SourceDescription readSourceSection(const ConfigSection& section, const std::string& file,
                                    const ConfiguredChain& chain,
                                    const char* (*lookup)(const char*)) {
  const SectionReader reader(section, file);
  const KindRule& rule = sectionKind(section, reader);
  SourceDescription description{rule.chainKind, section.name, 1, {}, {}};
  readKeys(section, reader, rule, description);
  readPath(section, reader, rule, file, lookup, description);
  takeDefaultSettings(lookup, description);
  if (serviceKind(description.kind)) description.answerCache = {chain.cachePath, chain.expiry};
  checkByBuilding(section, reader, description);
  return description;
}

}  // namespace

ConfiguredChain configuredChain(const char* (*lookup)(const char*)) {
  ConfiguredChain chain;
  chain.config = configLocation(lookup);
  // The answers go where the default chain keeps the indexes of its files. Made once: it is a
  // fiftieth of a short call.
  std::vector<SourceDescription> defaults = defaultChain(lookup);
  for (const SourceDescription& source : defaults) {
    const auto directory = source.settings.find("cache");
    if (directory != source.settings.end() && !directory->second.empty()) {
      chain.cachePath = directory->second + "/answers.db";
    }
  }
  const auto sections = loadConfig(chain.config);
  if (!sections) {
    chain.sources = std::move(defaults);
    chain.origins.assign(chain.sources.size(), "the built-in default chain");
    return chain;
  }
  chain.fromFile = true;
  const std::string& file = chain.config.path;
  // The [cache] section counts wherever it stands, since the server sources need it.
  for (const ConfigSection& section : *sections) {
    if (section.type == "cache") readCacheSection(section, file, chain);
  }
  for (const ConfigSection& section : *sections) {
    if (section.type == "cache") continue;
    if (section.type != "source") {
      throw DataError(origin(file, section.line) + ": unknown section [" + section.type +
                      "] (known: [source NAME], [cache])");
    }
    chain.sources.push_back(readSourceSection(section, file, chain, lookup));
    chain.origins.push_back(origin(file, section.line));
  }
  if (chain.sources.empty()) {
    throw DataError(file + ": the configuration names no source");
  }
  return chain;
}

}  // namespace pelsund
