#include "export_run.h"

#include <filesystem>
#include <system_error>

#include "dossier_reader.h"
#include "output_target.h"
#include "record_writer.h"
#include "survey.h"
#include "text/cp437.h"
#include "text/text.h"
#include "utf8_text.h"

namespace tarvek::exporter {
namespace {

/// Hands the records the output holds to its writer.
class WritingSink : public RecordSink {
 public:
  WritingSink(RecordWriter& writer, bool unplacedToo)
      : writer_(writer), unplacedToo_(unplacedToo) {}

  void take(const ExportRecord& record) override {
    if (record.position || unplacedToo_) writer_.write(record);
  }
  /// The survey has noted it already.
  void skip(std::size_t, std::string_view) override {}

 private:
  RecordWriter& writer_;
  bool unplacedToo_;
};

/// The line that says which of the keys looked for no record holds, and the keys the records
/// do hold; empty when both were held or the dossier has no record.
std::string missingKeyNote(const ExportOptions& options, const KeysHeld& keys,
                           Encoding dossierEncoding) {
  if (keys.complete() || keys.keysSeen().empty()) return {};
  std::string missing;
  if (!keys.addressHeld()) {
    missing = "key \"" + escapeControlBytes(options.column) + "\" (--column)";
  }
  if (!keys.descriptionHeld()) {
    missing += (missing.empty() ? "key \"" : " nor the key \"") + escapeControlBytes(options.name) +
               "\" (--name)";
  }
  std::string held;
  for (const Text& key : keys.keysSeen()) held += (held.empty() ? "" : ", ") + key;
  return options.dossier + ": no record holds the " + missing +
         " (keys match without regard to case); the records' keys include " +
         escapeControlBytes(dossierEncoding == Encoding::cp437 ? cp437ToUtf8(held)
                                                               : validUtf8(held));
}

std::string_view whereUnplacedGo(const ExportOptions& options) {
  if (options.format == Format::html) return "listed beside the map";
  if (writesUnplaced(options)) return "written without coordinates";
  if (options.format == Format::gpx || options.format == Format::kml) return "not written";
  // Only GeoJSON and CSV get this far, so the hint at --all appears just where the option has an
  // effect.
  return "not written; --all writes them";
}

}  // namespace

void runExport(const ExportOptions& options, std::ostream& diagnostics) {
  // The same file by another name (a hard or a symbolic link) would be replaced by its export.
  std::error_code unknown;
  if (!options.output.empty() &&
      std::filesystem::equivalent(options.dossier, options.output, unknown)) {
    throw ExportError(options.output + ": the output is the dossier " + options.dossier +
                      " itself; nothing written (name another file with -o)");
  }
  if (!options.output.empty() && !options.basemap.empty() &&
      std::filesystem::equivalent(options.basemap, options.output, unknown)) {
    throw ExportError(options.output + ": the output is the basemap " + options.basemap +
                      " itself; nothing written (name another file with -o)");
  }
  const RecordKeys keys(lowerAscii(options.column), lowerAscii(options.name));
  const Transcoding transcoding{dossierEncoding(options.dossier, options.inputEncoding),
                                options.encoding};
  if (transcoding.dossier == Encoding::utf8 && transcoding.output == Encoding::cp437) {
    throw ExportError(options.dossier +
                      ": the dossier is UTF-8; --encoding cp437 writes the text of a CP437 "
                      "dossier only (--input-encoding cp437 reads it as CP437)");
  }
  Survey survey(options.dossier, diagnostics);
  const KeysHeld keysHeld = readDossier(options.dossier, keys, transcoding, survey);

  OutputTarget target(options.output);
  const auto writer = makeRecordWriter(options, survey, target.stream());
  WritingSink sink(*writer, writesUnplaced(options));
  writer->begin();
  readDossier(options.dossier, keys, transcoding, sink);
  writer->end();
  target.commit();

  if (survey.withoutPosition() > 0) {
    diagnostics << "tarvek-export: " << survey.withPosition() << " records with a position, "
                << survey.withoutPosition() << " without (" << whereUnplacedGo(options) << ")\n";
  }
  if (const std::string note = missingKeyNote(options, keysHeld, transcoding.dossier);
      !note.empty()) {
    diagnostics << "tarvek-export: " << note << "\n";
  }
}

}  // namespace tarvek::exporter
