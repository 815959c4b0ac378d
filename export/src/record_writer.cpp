/*
 * Turns the chosen format into a writer, and decides whether records without a position reach it.
 * The two switches belong together: a format for which `writesUnplaced` can return true needs a
 * writer that copes with a missing position.
 */
#include "record_writer.h"

#include <filesystem>

#include "utf8_text.h"

namespace tarvek::exporter {

bool writesUnplaced(const ExportOptions& options) {
  switch (options.format) {
    case Format::html:
      return true;
    case Format::geojson:
    case Format::csv:
      return options.all;
    case Format::gpx:
    case Format::kml:
      break;
  }
  return false;
}

std::unique_ptr<RecordWriter> makeRecordWriter(const ExportOptions& options, const Survey& survey,
                                               std::ostream& out) {
  // Maps and KML documents are titled by the dossier's file name, whose bytes may be no UTF-8.
  const std::string title = validUtf8(std::filesystem::path(options.dossier).filename().string());
  switch (options.format) {
    case Format::gpx:
      return makeGpxWriter(out);
    case Format::kml:
      return makeKmlWriter(survey, title, out);
    case Format::csv:
      return makeCsvWriter(survey, options.guardCells, out);
    case Format::html:
      return makeMapPageWriter(survey, title, options.basemap, out);
    case Format::geojson:
      // GeoJSON leaves the switch for the final return, so the function returns a writer on every
      // path.
      break;
  }
  return makeGeoJsonWriter(survey, out);
}

}  // namespace tarvek::exporter
