/*
 * Opens a run on the console and turns the command tail into the two keys that the later stages
 * use. `startUp` sets the order: screen, banner, "echo off", then the tail, which is trimmed
 * before `parseCommandTail` splits it. A blank tail leaves by `UsageStop`, so a caller that gets
 * settings back has a tail with text in it.
 */
#include "driver/start_up.h"

#include "driver/command_tail.h"
#include "failure/fatal_error.h"
#include "text/text.h"

namespace tarvek {

RunSettings parseCommandTail(std::string_view tail) {
  // Positions count from 1, and 0 means not found. For "Adresse: Name" the blank is at 9, so the
  // column piece is "Adresse:" and the name piece "Name"; further blanks inside the name stay in
  // it.
  const int blank = findText(tail, " ");
  const std::string_view namePiece = blank > 0 ? trimLeft(restFrom(tail, blank + 1)) : "";
  const std::string_view columnPiece = blank > 0 ? leftPart(tail, blank - 1) : tail;

  RunSettings settings;
  settings.name = lowerAscii(namePiece);
  settings.nameLength = static_cast<float>(textLength(settings.name));
  // Searching with a ":" appended takes a column piece without ":" whole.
  const int colon = findText(concat(columnPiece, ":"), ":");
  // In "Adresse:" the colon is at 8, so the first 7 characters remain and the key is "adresse".
  settings.column = lowerAscii(leftPart(columnPiece, colon - 1));
  settings.columnLength = static_cast<float>(textLength(settings.column));
  return settings;
}

void showBanner(Console& console) {
  console.showLine("Tarvek - Adding a position to my dossier format.");
  console.showLine(concat(concat("Tarvek, the dossier geocoder, Version ", versionText),
                          " vom 20. Oktober 2007."));
  console.showLine("Siehe auch https://tarvek.example.org/");
}

void showUsage(Console& console) {
  console.showLine("Using:");
  console.showLine("tarvek.exe column [name]");
  console.showLine("Column: Name of the column with an adress as street, city, country.");
  console.showLine("Name: Optional name of the column with the decription of the adress.");
  console.showLine("Note, that there is no blank allowed in 'column' and 'name'.");
}

std::string pathAsColumnHint(const std::string& argument, FileSystem& fileSystem) {
  FileSystem::Status status;
  // A "/" settles it without asking the file system; otherwise a status of 0 means that the file
  // exists. The argument is tested as typed, not lower-cased like the key, since file names may
  // depend on case.
  if (argument.find('/') == std::string::npos && fileSystem.statusOf(argument, status) != 0) {
    return {};
  }
  return "\"" + argument +
         "\" is taken as the key of the address lines, but it looks like a file: tarvek works on "
         "tarvek.ein in the current directory. Copy the dossier there as tarvek.ein and name its "
         "address key, e.g. tarvek Adresse Name";
}

RunSettings startUp(Console& console, CommandRunner& commands,
                    const std::vector<std::string>& arguments) {
  console.clearScreen();
  showBanner(console);
  commands.runCommand("echo off");

  // `tail` is a view into `fullTail`, which therefore has to stay alive until the keys are parsed.
  const Text fullTail = commandTail(arguments);
  const std::string_view tail = trimBoth(fullTail);
  if (tail.empty()) {
    showUsage(console);
    throw UsageStop();
  }
  return parseCommandTail(tail);
}

}  // namespace tarvek
