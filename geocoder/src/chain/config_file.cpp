/*
 * Finds, reads and parses the configuration file, and resolves the paths written in it.
 * `configLocation` picks the file from the environment, `loadConfig` opens it, and
 * `readConfigSections` turns its lines into sections that keep their line numbers for later error
 * messages.
 */
#include "chain/config_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>

#include "data_error.h"

namespace pelsund {
namespace {

// A carriage return counts as a blank, so files with Windows line ends read alike.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<ConfigSection> readConfigSections(std::istream& in, const std::string& sourceName) {
  std::vector<ConfigSection> sections;
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string line = trimmed(raw);
    const auto fail = [&](const std::string& reason) {
      throw DataError(sourceName + ":" + std::to_string(number) + ": " + reason);
    };
    // Comments are recognised only at the start of a line: a "#" after a value is part of that
    // value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // This also refuses a lone "[", so the `substr` below has two brackets to cut away.
      if (line.back() != ']') fail("a section header must end with ]");
      const std::string inner = trimmed(line.substr(1, line.size() - 2));
      const auto blank = inner.find_first_of(" \t");
      ConfigSection section;
      section.type = inner.substr(0, blank);
      if (blank != std::string::npos) section.name = trimmed(inner.substr(blank));
      if (section.type.empty()) fail("a section header must name its section");
      section.line = number;
      sections.push_back(std::move(section));
      continue;
    }
    // The first "=" splits the line, so "a = b=c" gives "a" the value "b=c".
    const auto equals = line.find('=');
    if (equals == std::string::npos) fail("expected \"key = value\" or \"[section]\"");
    if (sections.empty()) fail("a setting must follow a section header");
    ConfigSetting setting{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)),
                          number};
    if (setting.key.empty()) fail("a setting must have a key before =");
    for (const ConfigSetting& earlier : sections.back().settings) {
      if (earlier.key == setting.key) {
        fail(setting.key + " is set twice in this section (line " + std::to_string(earlier.line) +
             ")");
      }
    }
    sections.back().settings.push_back(std::move(setting));
  }
  return sections;
}

ConfigLocation configLocation(const char* (*lookup)(const char*)) {
  // Variables that cannot name a place are passed over: an empty $PELSUND_CONFIG, or an
  // $XDG_CONFIG_HOME that is not an absolute path.
  if (const char* named = lookup("PELSUND_CONFIG"); named != nullptr && *named != '\0') {
    return {named, "$PELSUND_CONFIG", true};
  }
  if (const char* config = lookup("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    return {std::string(config) + "/pelsund/pelsund.conf", "$XDG_CONFIG_HOME", false};
  }
  const char* home = lookup("HOME");
  return {std::string(home != nullptr ? home : "") + "/.config/pelsund/pelsund.conf", "~/.config",
          false};
}

std::optional<std::vector<ConfigSection>> loadConfig(const ConfigLocation& location) {
  std::ifstream in(location.path);
  if (!in) {
    // A missing file gives `nullopt`, which the caller can tell from a file without sections, an
    // empty vector. `errno` must be read before another call changes it.
    if (errno == ENOENT && !location.named) return std::nullopt;
    throw DataError("cannot read the configuration " + location.path + ": " + std::strerror(errno));
  }
  return readConfigSections(in, location.path);
}

std::string resolvePath(const std::string& path, const std::string& configPath,
                        const char* (*lookup)(const char*)) {
  if (path.rfind("~/", 0) == 0) {
    const char* home = lookup("HOME");
    return std::string(home != nullptr ? home : "") + path.substr(1);
  }
  // With the configuration at "/etc/p/x.conf", "maps/a" becomes "/etc/p/maps/a". An empty path
  // stays empty rather than becoming that directory.
  if (path.empty() || path[0] == '/') return path;
  return (std::filesystem::path(configPath).parent_path() / path).string();
}

}  // namespace pelsund
