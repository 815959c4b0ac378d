#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// One of pelsund's commands: the word that names it, the arguments it takes, and what runs it
/// with the words after its name, returning the exit status.
struct Command {
  std::string_view name;
  std::string_view synopsis;
  int (*run)(const std::vector<std::string>& arguments);
};

/// pelsund's commands, in the order its usage lists them.
std::span<const Command> commands();

/// The command named `name`, or null.
const Command* findCommand(std::string_view name);

/// "pelsund NAME SYNOPSIS", the form of the command `name`.
std::string commandForm(std::string_view name);

/// pelsund's usage, which --help shows.
std::string usage();

}  // namespace pelsund
