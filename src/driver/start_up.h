#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "driver/run_settings.h"
#include "platform/file_system.h"
#include "process/command_runner.h"

namespace tarvek {

/// The version shown in the banner.
inline constexpr std::string_view versionText = TARVEK_VERSION;

/// The keys named by a trimmed, non-empty command tail: the column key is the first word up to
/// its first ":", the name key everything after the first blank without leading blanks; both
/// lower-cased.
RunSettings parseCommandTail(std::string_view tail);

/// Shows the three banner lines.
void showBanner(Console& console);

/// Shows the usage text.
void showUsage(Console& console);

/// The line for standard error when the first argument, taken as the column key, looks like
/// the dossier's path: it holds a "/" or names an existing file. Empty otherwise.
std::string pathAsColumnHint(const std::string& argument, FileSystem& fileSystem);

/// The run's first stage: clears the screen, shows the banner, runs "echo off" and reads the
/// command tail. An empty tail shows the usage text and throws `UsageStop`.
RunSettings startUp(Console& console, CommandRunner& commands,
                    const std::vector<std::string>& arguments);

}  // namespace tarvek
