/*
 * Streams a KML document whose outer tags are plain text and whose inner elements are built and
 * escaped by pugixml. `begin` writes the header, the title and one style per precision, `write`
 * adds a placemark, and `end` closes the tags, so the calls must come in that order. Each
 * placemark is printed and dropped at once, so memory does not grow with the number of records.
 */
#include <pugixml.hpp>
#include <string>

#include "record_writer.h"
#include "xml_text.h"

namespace tarvek::exporter {
namespace {

/// A KML 2.2 document of placemarks: name, address, a style by precision, the accuracy and
/// every other key as ExtendedData, the point. The address stands in <address> for the earth
/// viewers, and in <description> and ExtendedData too, where GIS tools (GDAL) read it.
class KmlWriter : public RecordWriter {
 public:
  KmlWriter(const Survey& survey, std::string_view title, std::ostream& out)
      : survey_(survey), title_(title), out_(out) {}

  void begin() override {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n";
    pugi::xml_document document;
    document.append_child("name").text() = xmlText(title_).c_str();
    // The map page's colours, as KML writes them: alpha, blue, green, red.
    for (const auto& [precision, colour] :
         {std::pair{Precision::address, "ff327d2e"}, std::pair{Precision::street, "ff006cef"},
          std::pair{Precision::coarse, "ff2828c6"}, std::pair{Precision::unknown, "ff757575"}}) {
      pugi::xml_node style = document.append_child("Style");
      style.append_attribute("id") = std::string(precisionName(precision)).c_str();
      // The colour bytes run opposite to a web colour: "ff327d2e" is #2e7d32, fully opaque.
      style.append_child("IconStyle").append_child("color").text() = colour;
    }
    out_ << "<Document>\n";
    // `document` is only a holder here: its children are printed one by one inside the <Document>
    // tag, which stays open for the placemarks.
    for (const pugi::xml_node node : document.children()) {
      node.print(out_, "  ", pugi::format_indent, pugi::encoding_utf8, 1);
    }
  }

  void write(const ExportRecord& record) override {
    // The coordinates below dereference the position, so a record without one must stop here.
    if (!record.position) return;
    pugi::xml_document document;
    pugi::xml_node placemark = document.append_child("Placemark");
    placemark.append_child("name").text() = xmlText(record.name).c_str();
    const std::string address = xmlText(record.address);
    placemark.append_child("address").text() = address.c_str();
    placemark.append_child("description").text() = address.c_str();
    // Matches a style id from `begin`, as both come from precisionName: accuracy 7 gives
    // "#street", a missing one "#unknown".
    placemark.append_child("styleUrl").text() =
        ("#" + std::string(precisionName(precisionOf(record.accuracy)))).c_str();
    pugi::xml_node data = placemark.append_child("ExtendedData");
    const auto add = [&data](const std::string& name, const std::string& value) {
      pugi::xml_node item = data.append_child("Data");
      item.append_attribute("name") = xmlText(name).c_str();
      item.append_child("value").text() = xmlText(value).c_str();
    };
    add("address", record.address);
    // A missing accuracy becomes an empty value, so the field is present in every placemark.
    add("accuracy", record.accuracy ? std::to_string(*record.accuracy) : "");
    for (const OtherKey& other : record.others)
      add(survey_.propertyName(other.folded), other.value);
    // KML puts longitude first: latitude 52.5 and longitude 13.4 become "13.4,52.5".
    placemark.append_child("Point").append_child("coordinates").text() =
        (coordinateText(record.position->longitude) + "," +
         coordinateText(record.position->latitude))
            .c_str();
    placemark.print(out_, "  ", pugi::format_indent, pugi::encoding_utf8, 1);
  }

  void end() override { out_ << "</Document>\n</kml>\n"; }

 private:
  const Survey& survey_;
  // An owned copy, because `begin` reads it after the constructor's view may have ended.
  std::string title_;
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<RecordWriter> makeKmlWriter(const Survey& survey, std::string_view title,
                                            std::ostream& out) {
  return std::make_unique<KmlWriter>(survey, title, out);
}

}  // namespace tarvek::exporter
