#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dossier/key_rules.h"
#include "dossier/keys_held.h"
#include "export_options.h"
#include "export_record.h"

namespace tarvek::exporter {

/// A dossier that cannot be exported, or an output that cannot be written; `what()` says what
/// failed and why.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What takes the records of a dossier as it is read.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  /// A record that holds at least one key line.
  virtual void take(const ExportRecord& record) = 0;
  /// A record left out, its first line at `firstLine`: `reason` (UTF-8) says why.
  virtual void skip(std::size_t firstLine, std::string_view reason) = 0;
};

/// How the texts of a dossier are read and handed on.
struct Transcoding {
  /// The dossier's own encoding.
  Encoding dossier;
  /// The encoding of the records handed on; CP437 only from a CP437 dossier.
  Encoding output;
};

/// The encoding of the dossier at `path` as `asked`; for `automatic` UTF-8 when its text is
/// valid UTF-8 and holds a multi-byte sequence, else CP437. Raises `ExportError` as
/// `readDossier` does for a dossier that cannot be read, and for one asked as UTF-8 that holds
/// a line that is not, naming the line.
Encoding dossierEncoding(const std::string& path, InputEncoding asked);

/// Reads the dossier at `path` with Tarvek's own line and record rules, its address and name
/// keys `keys`, and hands each record to `sink`, texts as `transcoding` has them (a UTF-8
/// dossier's bytes are checked by `dossierEncoding` first; any that are no UTF-8 still come as
/// U+FFFD). A record whose position lines do not read as numbers is skipped; raises
/// `ExportError` for a dossier that cannot be read, for one whose start holds LF line ends and
/// no CR (it would be read as one line) and for a position out of range. Returns whether the
/// records held the two keys, and which keys they held where one is missing.
KeysHeld readDossier(const std::string& path, const RecordKeys& keys, Transcoding transcoding,
                     RecordSink& sink);

}  // namespace tarvek::exporter
