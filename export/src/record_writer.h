#pragma once

#include <memory>
#include <ostream>

#include "export_options.h"
#include "export_record.h"
#include "survey.h"

namespace tarvek::exporter {

/// Writes the records of a dossier in one output format, one record at a time.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  /// Writes what stands before the first record.
  virtual void begin() = 0;
  /// Writes one record; a record without a position is handed only when `writesUnplaced`.
  virtual void write(const ExportRecord& record) = 0;
  /// Writes what stands after the last record.
  virtual void end() = 0;
};

/// Whether an export with `options` writes the records without a position: the map lists
/// them always, GeoJSON and CSV with --all; GPX and KML hold points only.
bool writesUnplaced(const ExportOptions& options);

/// The writer of `options.format` to `out`, naming properties as `survey` does.
std::unique_ptr<RecordWriter> makeRecordWriter(const ExportOptions& options, const Survey& survey,
                                               std::ostream& out);

// The writers of each format.
std::unique_ptr<RecordWriter> makeGeoJsonWriter(const Survey& survey, std::ostream& out);
std::unique_ptr<RecordWriter> makeGpxWriter(std::ostream& out);
std::unique_ptr<RecordWriter> makeKmlWriter(const Survey& survey, std::string_view title,
                                            std::ostream& out);
/// `guarded`: the dossier's fields that a spreadsheet would read as formulas start with "'".
std::unique_ptr<RecordWriter> makeCsvWriter(const Survey& survey, bool guarded, std::ostream& out);
/// `basemap`: the extract the background is drawn from, empty for the world's outlines alone.
std::unique_ptr<RecordWriter> makeMapPageWriter(const Survey& survey, std::string_view title,
                                                const std::string& basemap, std::ostream& out);

}  // namespace tarvek::exporter
