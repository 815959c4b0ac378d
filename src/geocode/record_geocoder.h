#pragma once

#include "dossier/record_fields.h"
#include "dossier/record_scanner.h"
#include "geocode/entry_counts.h"
#include "driver/run_settings.h"
#include "geocode/geo_answer.h"
#include "lists/list_writer.h"
#include "console/console.h"
#include "files/file_table.h"
#include "failure/interrupts.h"
#include "platform/process_launcher.h"
#include "text/string_pool.h"

namespace tarvek {

/// Settles each record that has an address: reuses its stored position when it was geocoded
/// for this very address, else asks the geocoder and classifies its answer; then counts the
/// record, shows its progress mark and writes its list entries.
class Geocoder : public RecordSettler {
 public:
  Geocoder(const RunSettings& settings, RunCounters& counters, FileTable& files,
           Console& console, ProcessLauncher& launcher, Interrupts& interrupts,
           StringPool& pool);

  void geocodeRecord(RecordFields& record) override;

 private:
  /// Runs the geocoder for the record's address and acts on its answer; the record then holds
  /// the answer's position (none when it was not found) as geocoded for its address.
  void askGeocoder(RecordFields& record);

  const RunSettings& settings_;
  RunCounters& counters_;
  FileTable& files_;
  Console& console_;
  ProcessLauncher& launcher_;
  Interrupts& interrupts_;
  StringPool& pool_;
  ListWriter lists_;
};

}  // namespace tarvek
