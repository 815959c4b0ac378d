/*
 * Streams a FeatureCollection: `begin` opens the array, `write` adds a feature and `end` closes
 * it, so they must be called in that order.
 */
#include <nlohmann/json.hpp>

#include "geojson_feature.h"
#include "record_writer.h"

namespace tarvek::exporter {
namespace {

/// A FeatureCollection, one feature to a line.
class GeoJsonWriter : public RecordWriter {
 public:
  GeoJsonWriter(const Survey& survey, std::ostream& out) : survey_(survey), out_(out) {}

  void begin() override { out_ << R"({"type":"FeatureCollection","features":[)"; }
  void write(const ExportRecord& record) override {
    // The comma precedes every feature but the first, so none trails and an empty collection is
    // still valid JSON.
    out_ << (first_ ? "\n" : ",\n") << geoJsonFeature(record, survey_).dump();
    first_ = false;
  }
  void end() override { out_ << "\n]}\n"; }

 private:
  const Survey& survey_;
  std::ostream& out_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<RecordWriter> makeGeoJsonWriter(const Survey& survey, std::ostream& out) {
  return std::make_unique<GeoJsonWriter>(survey, out);
}

}  // namespace tarvek::exporter
