#include "driver/run_sequence.h"

#include "dossier/key_rules.h"
#include "dossier/record_scanner.h"
#include "driver/run_files.h"
#include "files/input_line.h"
#include "geocode/entry_counts.h"
#include "geocode/geocoder_call.h"
#include "geocode/record_geocoder.h"
#include "lists/list_writer.h"
#include "text/number_text.h"
#include "text/text.h"

namespace tarvek {

namespace {

/// The pause after the input check message: a busy count, no timer, no key.
void pauseBriefly() {
  volatile long turn = 1;
  while (turn <= 100000) turn = turn + 1;
}

/// Whether the dossier holds more than 2 bytes; a missing one is created empty.
bool inputIsUsable(FileTable& files) {
  files.openProbe(runFile::dossier, runFile::dossierName);
  const std::int32_t size = files.fileSize(runFile::dossier);
  files.closeFile(runFile::dossier);
  return size > 2;
}

Text settingsLine(std::string_view label, std::string_view key, float keyLength) {
  Text line = concat(label, key);
  appendText(line, " (Char's ");
  appendText(line, trimBoth(numberToText(keyLength)));
  appendText(line, ")");
  return line;
}

void showSummary(Console& console, const EntryCounts& counters) {
  console.showNumber(counters.totalEntries - counters.newEntries);
  console.showLine("old entries.");
  console.showNumber(counters.newEntries);
  console.showLine("new entries.");
  console.showNumber(counters.notFoundEntries);
  console.showLine("not found.");
  console.showNumber(counters.totalEntries);
  console.showLine("total entries.");
}

}  // namespace

int runSequence(const RunSettings& settings, RunServices& services) {
  Console& console = services.console;
  FileTable& files = services.files;

  if (!inputIsUsable(files)) {
    console.showLine("Input file not exists!");
    pauseBriefly();
    files.closeAll();
    return 1;
  }
  console.showLine(settingsLine("Code: ", settings.column, settings.columnLength));
  console.showLine(settingsLine("Name: ", settings.name, settings.nameLength));

  files.openAppend(runFile::dossier, runFile::dossierName);
  files.writeLine(runFile::dossier, "");
  files.closeFile(runFile::dossier);

  files.openInput(runFile::dossier, runFile::dossierName);
  files.openOutput(runFile::copy, runFile::copyName);
  files.openOutput(runFile::blList, runFile::blListName);
  files.openOutput(runFile::poiList, runFile::poiListName);
  files.openOutput(runFile::failureList, runFile::failureListName);
  ListWriter lists(files, {.copy = runFile::copy,
                           .poiList = runFile::poiList,
                           .blList = runFile::blList,
                           .failureList = runFile::failureList});
  lists.writeFailureListHeader();

  PooledText separatorLine(services.pool);
  files.readLine(runFile::dossier, separatorLine);
  services.progress.lineRead();
  files.writeLine(runFile::copy, separatorLine);

  EntryCounts counters;
  const AnswerFile answer{runFile::answer, runFile::answerName};
  RecordGeocoder geocoder(settings.column, answer, counters, lists, files, console,
                          services.launcher, services.interrupts, services.pool);
  RecordScanner scanner(RecordKeys(settings.column, settings.name), runFile::copy, separatorLine,
                        files, geocoder, services.pool);
  InputLine line(services.pool);
  bool atEnd = false;
  while (!atEnd) {
    files.readLine(runFile::dossier, line);
    services.progress.lineRead();
    atEnd = files.atEnd(runFile::dossier);
    scanner.scanLine(line, atEnd);
  }
  files.closeAll();

  console.showLine("");
  showSummary(console, counters);
  services.commands.runCommand("echo on");
  return 0;
}

}  // namespace tarvek
