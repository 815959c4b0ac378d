#include "driver/address_listing.h"

#include <new>

#include "dossier/key_rules.h"
#include "dossier/record_scanner.h"
#include "driver/command_tail.h"
#include "driver/dossier_reading.h"
#include "driver/run_files.h"
#include "driver/start_up.h"
#include "failure/fatal_error.h"

namespace tarvek {
namespace {

/// Writes the address of every record that a run would geocode anew, buffered.
class AddressLister : public RecordSettler {
 public:
  explicit AddressLister(Console& console) : console_(console) {}
  ~AddressLister() override { flush(); }

  void geocodeRecord(RecordFields& record) override {
    if (record.geocodedAddress.view() == record.address.view()) return;
    // A CR ends a dossier's line, but an LF is an ordinary byte of it.
    if (record.address.view().find('\n') != std::string_view::npos) {
      flush();
      console_.writeDiagnostic("tarvek: an address that holds a line feed is left out");
      return;
    }
    pending_.append(record.address.view());
    pending_ += '\n';
    if (pending_.size() >= flushSize) flush();
  }

  /// Writes out what is pending.
  void flush() {
    console_.writeBytes(pending_);
    pending_.clear();
  }

 private:
  static constexpr std::size_t flushSize = 4096;

  Console& console_;
  std::string pending_;
};

int listFrom(const RunSettings& settings, RunServices& services) {
  FileTable& files = services.files;
  files.openInput(runFile::dossier, runFile::dossierName);
  if (const DossierCheck check = checkDossier(files, runFile::dossier);
      check.state != DossierState::usable) {
    files.closeAll();
    services.console.writeDiagnostic(
        "tarvek: " + refusalDiagnostic(check, runFile::dossierName, services.workingDirectory));
    return 1;
  }
  PooledText separatorLine(services.pool);
  readSeparatorLine(files, runFile::dossier, separatorLine);
  AddressLister lister(services.console);
  RecordScanner scanner(RecordKeys(settings.column, settings.name), RecordScanner::Copy::none,
                        separatorLine, files, lister, services.pool);
  // A run appends a line end before it reads, so it always reads a line after the separator;
  // a last line without a line end ends the same record without it.
  if (!files.atEnd(runFile::dossier)) {
    scanDossier(files, runFile::dossier, scanner, services.pool, services.progress);
  }
  files.closeAll();
  lister.flush();
  for (const std::string& warning : {missingKeyDiagnostic(settings, scanner.keysHeld()),
                                     lonelySeparatorDiagnostic(separatorLine, scanner)}) {
    if (!warning.empty()) services.console.writeDiagnostic("tarvek: " + warning);
  }
  return 0;
}

}  // namespace

bool isAddressListing(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0] == addressesOption;
}

int listAddresses(const std::vector<std::string>& arguments, RunServices& services) {
  Console& console = services.console;
  const Text tail = arguments.size() == 2 ? commandTail({arguments[1]}) : Text();
  if (trimBoth(tail).empty()) {
    console.writeDiagnostic("tarvek: --addresses takes one COLUMN; see tarvek --help");
    return 2;
  }
  RunSettings settings = parseCommandTail(trimBoth(tail));
  // Only the address key counts: a blank in the COLUMN does not make a description key.
  settings.name.clear();
  settings.nameLength = 0;
  try {
    return listFrom(settings, services);
  } catch (const FatalError& error) {
    // The file table closes what is still open when the run ends.
    console.writeDiagnostic("tarvek: " + error.diagnostic());
    return error.number();
  } catch (const BreakRequest&) {
    return 130;
  } catch (const std::bad_alloc&) {
    console.writeDiagnostic("tarvek: out of memory");
    return failure::outOfMemory;
  }
}

}  // namespace tarvek
