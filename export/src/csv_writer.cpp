#include <string>
#include <string_view>

#include "record_writer.h"

namespace tarvek::exporter {
namespace {

/// `field` as a CSV field: in double quotes, its own doubled, when it holds a quote, a comma or
/// a line break.
std::string csvField(std::string_view field) {
  if (field.find_first_of("\",\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

/// `field` as a spreadsheet takes it as text: with a leading "'" when it starts with a byte
/// that makes a spreadsheet read a formula (=, +, -, @, and tab and CR, which some strip first).
std::string guardedField(std::string_view field) {
  if (!field.empty() &&
      std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    return csvField("'" + std::string(field));
  }
  return csvField(field);
}

/// A header line, then one line per record, the lines ended by CR LF: name, address, latitude,
/// longitude and accuracy, then a column for every other key of the dossier.
class CsvWriter : public RecordWriter {
 public:
  CsvWriter(const Survey& survey, bool guarded, std::ostream& out)
      : survey_(survey), guarded_(guarded), out_(out) {}

  void begin() override {
    out_ << "name,address,latitude,longitude,accuracy";
    for (const std::string& key : survey_.otherKeys()) {
      out_ << ',' << text(survey_.propertyName(key));
    }
    out_ << "\r\n";
  }

  void write(const ExportRecord& record) override {
    out_ << text(record.name) << ',' << text(record.address) << ',';
    if (record.position) {
      out_ << coordinateText(record.position->latitude) << ','
           << coordinateText(record.position->longitude);
    } else {
      out_ << ',';
    }
    out_ << ',';
    if (record.accuracy) out_ << *record.accuracy;
    for (const std::string& key : survey_.otherKeys()) {
      out_ << ',';
      for (const OtherKey& other : record.others) {
        if (other.folded == key) out_ << text(other.value);
      }
    }
    out_ << "\r\n";
  }

  void end() override {}

 private:
  /// A field of the dossier's text; the coordinates and the accuracy are numbers, never guarded.
  std::string text(std::string_view field) const {
    return guarded_ ? guardedField(field) : csvField(field);
  }

  const Survey& survey_;
  bool guarded_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<RecordWriter> makeCsvWriter(const Survey& survey, bool guarded, std::ostream& out) {
  return std::make_unique<CsvWriter>(survey, guarded, out);
}

}  // namespace tarvek::exporter
