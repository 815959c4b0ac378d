#include <pugixml.hpp>

#include "record_writer.h"
#include "xml_text.h"

namespace tarvek::exporter {
namespace {

/// A GPX 1.1 file of waypoints: each with the record's name, and its address as description.
class GpxWriter : public RecordWriter {
 public:
  explicit GpxWriter(std::ostream& out) : out_(out) {}

  void begin() override {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"tarvek-export\" "
            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  }

  void write(const ExportRecord& record) override {
    if (!record.position) return;
    // Each waypoint is made as an element of its own and printed at once, so the records are
    // never all held; pugixml escapes the texts.
    pugi::xml_document document;
    pugi::xml_node waypoint = document.append_child("wpt");
    waypoint.append_attribute("lat") = coordinateText(record.position->latitude).c_str();
    waypoint.append_attribute("lon") = coordinateText(record.position->longitude).c_str();
    waypoint.append_child("name").text() = xmlText(record.name).c_str();
    if (!record.address.empty()) {
      waypoint.append_child("desc").text() = xmlText(record.address).c_str();
    }
    waypoint.print(out_, "  ", pugi::format_indent, pugi::encoding_utf8, 1);
  }

  void end() override { out_ << "</gpx>\n"; }

 private:
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<RecordWriter> makeGpxWriter(std::ostream& out) {
  return std::make_unique<GpxWriter>(out);
}

}  // namespace tarvek::exporter
