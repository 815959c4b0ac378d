#pragma once

#include <cstdint>
#include <string_view>

#include "dossier/key_rules.h"
#include "dossier/keys_held.h"
#include "dossier/record_fields.h"
#include "files/file_table.h"
#include "text/string_pool.h"

namespace tarvek {

/// What settles a record that has an address, at the record's end.
class RecordSettler {
 public:
  virtual ~RecordSettler() = default;
  /// Settles the record: may append lines to the copy (before its separator line), write list
  /// entries, show a progress mark, count it, and update the record's stored position.
  virtual void geocodeRecord(RecordFields& record) = 0;
};

/// Copies the dossier's record lines to the copy file, trimmed of blanks, captures each
/// record's fields and ends records at the separator line and at the end of the input.
class RecordScanner {
 public:
  /// The file number the lines are copied to. Fixed: a number held in the scanner costs its
  /// lookup in the file table on every line.
  static constexpr int copyFile = 2;
  /// Whether the lines are copied to the open file `copyFile`, or only scanned.
  enum class Copy { toCopyFile, none };

  /// Tests lines against `keys` and copies them as `copy` says. `separatorLine` is the dossier's
  /// first line as read; it must outlive the scanner.
  RecordScanner(const RecordKeys& keys, Copy copy, std::string_view separatorLine, FileTable& files,
                RecordSettler& settler, StringPool& pool);

  /// Handles one line as read and whether the input was at its end right after the read: copies
  /// and captures it when it belongs to the record and ends the record when it ends one, as
  /// `roleOfLine` (dossier/record_boundary.h) tells.
  void scanLine(std::string_view line, bool atEnd);

  /// Which of the run's keys the records held so far.
  const KeysHeld& keysHeld() const noexcept { return keysHeld_; }
  /// How many records were ended so far: by the separator line, and the last by the input's
  /// end.
  std::uint64_t recordsEnded() const noexcept { return recordsEnded_; }
  /// How many lines carried the address key so far.
  std::uint64_t addressLines() const noexcept { return addressLines_; }

 private:
  void copyAndCapture(std::string_view trimmed);
  /// Notes a trimmed record line in `keysHeld_`.
  void noteKeys(std::string_view trimmed);
  void endRecord();

  std::string_view separatorLine_;
  bool copies_;
  FileTable& files_;
  RecordSettler& settler_;
  RecordKeys keys_;
  KeyText longitude_{RecordKeys::longitude};
  KeyText latitude_{RecordKeys::latitude};
  KeyText description_{keys_.description};
  KeyText address_{keys_.address};
  KeyText geocodedAddress_{keys_.geocodedAddress};
  RecordFields fields_;
  KeysHeld keysHeld_;
  std::uint64_t recordsEnded_ = 0;
  std::uint64_t addressLines_ = 0;
  // The trimmed line is held like any text of the run, so a huge line costs its pool space
  // twice; it is never changed, so it need not be copied.
  PooledView trimmed_;
};

}  // namespace tarvek
