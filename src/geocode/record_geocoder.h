#pragma once

#include <string_view>

#include "console/console.h"
#include "dossier/record_fields.h"
#include "dossier/record_scanner.h"
#include "failure/interrupts.h"
#include "files/file_table.h"
#include "geocode/entry_counts.h"
#include "geocode/geo_answer.h"
#include "geocode/geocoder_call.h"
#include "lists/list_writer.h"
#include "platform/process_launcher.h"
#include "text/string_pool.h"

namespace tarvek {

/// Geocodes each record that has an address: reuses its stored position when it was geocoded
/// for this very address, else asks the geocoder and classifies its answer; then counts the
/// record, shows its progress mark and writes its list entries.
class RecordGeocoder : public RecordSettler {
 public:
  /// `column` is the run's address key (it names the geocoded-address line); it and `answer`
  /// must outlive the geocoder.
  RecordGeocoder(std::string_view column, const AnswerFile& answer, EntryCounts& counts,
                 ListWriter& lists, FileTable& files, Console& console, ProcessLauncher& launcher,
                 Interrupts& interrupts, StringPool& pool);

  void geocodeRecord(RecordFields& record) override;

 private:
  /// Runs the geocoder for the record's address and acts on its answer; the record then holds
  /// the answer's position (none when it was not found) as geocoded for its address.
  void geocodeAddress(RecordFields& record);

  std::string_view column_;
  const AnswerFile& answer_;
  EntryCounts& counts_;
  ListWriter& lists_;
  FileTable& files_;
  Console& console_;
  ProcessLauncher& launcher_;
  Interrupts& interrupts_;
  StringPool& pool_;
};

}  // namespace tarvek
