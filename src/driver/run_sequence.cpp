#include "driver/run_sequence.h"

#include "dossier/key_rules.h"
#include "dossier/record_scanner.h"
#include "driver/dossier_reading.h"
#include "driver/run_files.h"
#include "files/distinct_files.h"
#include "geocode/entry_counts.h"
#include "geocode/geocoder_call.h"
#include "geocode/record_geocoder.h"
#include "lists/list_writer.h"
#include "text/number_text.h"
#include "text/text.h"

#include <utility>

#include "failure/fatal_error.h"

namespace tarvek {

namespace {

/// The pause after the input check message: a busy count, no timer, no key.
void pauseBriefly() {
  volatile long turn = 1;
  while (turn <= 100000) turn = turn + 1;
}

/// The input check: the dossier's state, learnt through a probe, which creates a missing one
/// empty.
DossierCheck checkInput(FileTable& files) {
  files.openProbe(runFile::dossier, runFile::dossierName);
  files.requireRegularFile(runFile::dossier);
  const DossierCheck check = checkDossier(files, runFile::dossier);
  files.closeFile(runFile::dossier);
  return check;
}

Text settingsLine(std::string_view label, std::string_view key, float keyLength) {
  Text line = concat(label, key);
  appendText(line, " (Char's ");
  appendText(line, trimBoth(numberToText(keyLength)));
  appendText(line, ")");
  return line;
}

/// Whether every name of the open output file `number` was removed while the run wrote it:
/// what it holds then goes nowhere.
bool wasRemoved(FileTable& files, int number) { return files.status(number).links == 0; }

[[noreturn]] void raiseRemoved(const char* name) {
  raiseFatal(
      failure::fileNotFound,
      std::string(name) + ": removed while the run wrote it: what the run wrote there is lost");
}

/// The line for standard error after a run in which the geocoder failed for some addresses:
/// every record then looks merely not found. Empty when it never failed.
std::string geocoderFailureDiagnostic(const EntryCounts& counts) {
  if (counts.geocoderFailures == 0) return {};
  return "the geocoder failed (answer 500, or an empty line) for " +
         std::to_string(counts.geocoderFailures) + " of the " +
         std::to_string(counts.geocoderCalls) +
         " addresses it was asked; its messages are above. They are listed in " +
         runFile::failureListName + " and asked again by the next run";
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

  services.lock.acquire();
  const std::string runFiles[] = {runFile::dossierName,     runFile::copyName,
                                  runFile::poiListName,     runFile::blListName,
                                  runFile::failureListName, runFile::answerName};
  requireDistinctFiles(services.fileSystem, runFiles);
  const DossierCheck check = checkInput(files);
  if (check.state != DossierState::usable) {
    // A dossier that would be misread is no missing one: it only gets the line that says how
    // to mend it.
    if (check.state != DossierState::lineFeedsOnly && check.state != DossierState::earlyEndOfText) {
      console.showLine("Input file not exists!");
      pauseBriefly();
    }
    files.closeAll();
    console.writeDiagnostic(
        "tarvek: " + refusalDiagnostic(check, runFile::dossierName, services.workingDirectory));
    return 1;
  }
  console.showLine(settingsLine("Code: ", settings.column, settings.columnLength));
  console.showLine(settingsLine("Name: ", settings.name, settings.nameLength));

  files.openAppend(runFile::dossier, runFile::dossierName);
  files.writeLine(runFile::dossier, "");
  files.closeFile(runFile::dossier);

  files.openInput(runFile::dossier, runFile::dossierName);
  files.openOutput(runFile::copy, runFile::copyName);
  services.progress.copyOpened();
  files.openOutput(runFile::blList, runFile::blListName);
  files.openOutput(runFile::poiList, runFile::poiListName);
  files.openOutput(runFile::failureList, runFile::failureListName);
  ListWriter lists(files, {.copy = runFile::copy,
                           .poiList = runFile::poiList,
                           .blList = runFile::blList,
                           .failureList = runFile::failureList});
  lists.writeFailureListHeader();

  PooledText separatorLine(services.pool);
  readSeparatorLine(files, runFile::dossier, separatorLine);
  services.progress.lineRead();
  services.progress.handleLine([&] { files.writeLine(runFile::copy, separatorLine); });

  EntryCounts counters;
  const AnswerFile answer{runFile::answer, runFile::answerName};
  RecordGeocoder geocoder(settings.column, answer, counters, lists, files, console,
                          services.launcher, services.interrupts, services.pool);
  RecordScanner scanner(RecordKeys(settings.column, settings.name), RecordScanner::Copy::toCopyFile,
                        separatorLine, files, geocoder, services.pool);
  scanDossier(files, runFile::dossier, scanner, services.pool, services.progress);
  services.progress.inputDone();
  if (wasRemoved(files, runFile::copy)) {
    services.progress.copyLost();
    raiseRemoved(runFile::copyName);
  }
  // The copy is closed on its own first, as `closeAll` would close it: a list that fails to
  // close then leaves a complete copy, which the end of the run need not warn about.
  files.closeFile(runFile::copy);
  services.progress.copyCompleted();
  for (const auto& [number, name] : {std::pair{runFile::poiList, runFile::poiListName},
                                     {runFile::blList, runFile::blListName},
                                     {runFile::failureList, runFile::failureListName}}) {
    if (wasRemoved(files, number)) raiseRemoved(name);
  }
  files.closeAll();

  console.showLine("");
  showSummary(console, counters);
  for (const std::string& warning :
       {missingKeyDiagnostic(settings, scanner.keysHeld()),
        lonelySeparatorDiagnostic(separatorLine, scanner), geocoderFailureDiagnostic(counters)}) {
    if (!warning.empty()) console.writeDiagnostic("tarvek: " + warning);
  }
  services.commands.runCommand("echo on");
  return 0;
}

}  // namespace tarvek
