#include "driver/run_sequence.h"

#include "dossier/key_rules.h"
#include "dossier/record_scanner.h"
#include "driver/dossier_reading.h"
#include "driver/run_files.h"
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

/// The input check: the dossier's state, learnt through a probe, which creates a missing one
/// empty.
DossierState checkInput(FileTable& files) {
  files.openProbe(runFile::dossier, runFile::dossierName);
  const DossierState state = dossierState(files, runFile::dossier);
  files.closeFile(runFile::dossier);
  return state;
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

  const DossierState state = checkInput(files);
  if (state != DossierState::usable) {
    // An LF dossier is no missing one: it only gets the line that says how to convert it.
    if (state != DossierState::lineFeedsOnly) {
      console.showLine("Input file not exists!");
      pauseBriefly();
    }
    files.closeAll();
    console.writeDiagnostic(
        "tarvek: " + refusalDiagnostic(state, runFile::dossierName, services.workingDirectory));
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
  RecordScanner scanner(RecordKeys(settings.column, settings.name), runFile::copy, separatorLine,
                        files, geocoder, services.pool);
  scanDossier(files, runFile::dossier, scanner, services.pool, services.progress);
  services.progress.inputDone();
  // The copy is closed on its own first, as `closeAll` would close it: a list that fails to
  // close then leaves a complete copy, which the end of the run need not warn about.
  files.closeFile(runFile::copy);
  services.progress.copyCompleted();
  files.closeAll();

  console.showLine("");
  showSummary(console, counters);
  if (const std::string warning = missingKeyDiagnostic(settings, scanner.keysHeld());
      !warning.empty()) {
    console.writeDiagnostic("tarvek: " + warning);
  }
  services.commands.runCommand("echo on");
  return 0;
}

}  // namespace tarvek
