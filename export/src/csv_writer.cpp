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

/// A header line, then one line per record, the lines ended by CR LF: name, address, latitude,
/// longitude and accuracy, then a column for every other key of the dossier.
class CsvWriter : public RecordWriter {
 public:
  CsvWriter(const Survey& survey, std::ostream& out) : survey_(survey), out_(out) {}

  void begin() override {
    out_ << "name,address,latitude,longitude,accuracy";
    for (const std::string& key : survey_.otherKeys()) {
      out_ << ',' << csvField(survey_.propertyName(key));
    }
    out_ << "\r\n";
  }

  void write(const ExportRecord& record) override {
    out_ << csvField(record.name) << ',' << csvField(record.address) << ',';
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
        if (other.folded == key) out_ << csvField(other.value);
      }
    }
    out_ << "\r\n";
  }

  void end() override {}

 private:
  const Survey& survey_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<RecordWriter> makeCsvWriter(const Survey& survey, std::ostream& out) {
  return std::make_unique<CsvWriter>(survey, out);
}

}  // namespace tarvek::exporter
