#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pelsund {

/// One "key = value" line of the configuration.
struct ConfigSetting {
  std::string key;
  std::string value;
  int line = 0;
};

/// One "[section]" or "[section NAME]" of the configuration, with its settings in file order.
struct ConfigSection {
  /// The word after "[": "source", "cache", ...
  std::string type;
  /// What follows it, e.g. the source's name; may be empty.
  std::string name;
  int line = 0;
  std::vector<ConfigSetting> settings;
};

/// The sections of a configuration file, read from `in`: lines "[TYPE NAME]" open a section,
/// lines "key = value" belong to the section above them (blanks around both trimmed), empty
/// lines and lines starting with "#" or ";" are skipped. Throws `DataError`
/// "SOURCE:LINE: reason" for any other line, a setting before the first section, or a key
/// given twice in one section.
std::vector<ConfigSection> readConfigSections(std::istream& in, const std::string& sourceName);

/// Where the configuration file is and why it is looked for there.
struct ConfigLocation {
  std::string path;
  /// "$PELSUND_CONFIG" or "$XDG_CONFIG_HOME" or "~/.config".
  std::string origin;
  /// True when the user named the file, so that its absence is a failure.
  bool named = false;
};

/// $PELSUND_CONFIG, else $XDG_CONFIG_HOME/pelsund/pelsund.conf, else
/// ~/.config/pelsund/pelsund.conf. `lookup` gives the value of a variable or null.
ConfigLocation configLocation(const char* (*lookup)(const char*));

/// The sections of the file at `location`; none when it is not named and does not exist.
/// Throws `DataError` when it cannot be read.
std::optional<std::vector<ConfigSection>> loadConfig(const ConfigLocation& location);

/// `path` with a leading "~/" replaced by $HOME and, when still relative, taken as relative to
/// the directory of the configuration file `configPath`.
std::string resolvePath(const std::string& path, const std::string& configPath,
                        const char* (*lookup)(const char*));

}  // namespace pelsund
