#pragma once

#include <string>
#include <string_view>

#include "dossier/keys_held.h"
#include "dossier/record_scanner.h"
#include "driver/run_progress.h"
#include "driver/run_settings.h"
#include "files/file_table.h"
#include "text/string_pool.h"

namespace tarvek {

/// What the input check finds of the dossier.
enum class DossierState {
  usable,
  /// It was missing, and the probe created it empty.
  createdEmpty,
  /// It holds 2 bytes or less.
  tooShort,
  /// Its start holds LF line ends and no CR: it would be read as one line.
  lineFeedsOnly,
  /// A Ctrl-Z ends its text while other bytes follow: they would not be read.
  earlyEndOfText,
};

/// What the input check finds of the dossier, and for `DossierState::earlyEndOfText` where.
struct DossierCheck {
  DossierState state = DossierState::usable;
  EarlyEndOfText endOfText;
};

/// Checks the dossier open as file `number`, before anything was read from it: a probe (whose
/// open may have created it) or an input file.
DossierCheck checkDossier(FileTable& files, int number);

/// The line for standard error that says why the dossier `name` in `directory` is refused
/// (`directory` may be empty when it is not known); empty for a usable one.
std::string refusalDiagnostic(const DossierCheck& check, std::string_view name,
                              std::string_view directory);

/// Reads the dossier's first line, the separator line, from file `number`. A UTF-8 byte-order
/// mark at its very start is dropped: an editor's mark, not a byte of the separator, which no
/// other line would then equal.
void readSeparatorLine(FileTable& files, int number, PooledText& line);

/// The pass over the dossier after its separator line: hands every line read from file
/// `number` (held in `pool`), with whether the input was at its end right after the read, to
/// `scanner`. Reads at least one line, as a run does after appending its empty line.
void scanDossier(FileTable& files, int number, RecordScanner& scanner, StringPool& pool,
                 RunProgress& progress);

/// The line for standard error after a run whose records held no line of the address key, or
/// none of the description key it names; it lists the keys the records held. Empty when both
/// were held, and when the records held no key line at all.
std::string missingKeyDiagnostic(const RunSettings& settings, const KeysHeld& keys);

/// The line for standard error after a pass in which no line after the first equalled the
/// separator line, though the one record held several address lines: a title line at the top
/// makes the whole dossier one record. Empty otherwise.
std::string lonelySeparatorDiagnostic(std::string_view separatorLine, const RecordScanner& scanner);

}  // namespace tarvek
