/*
 * Builds one GeoJSON Feature from a record, taking the names of its further properties from the
 * survey.
 */
#include "geojson_feature.h"

namespace tarvek::exporter {

nlohmann::ordered_json geoJsonFeature(const ExportRecord& record, const Survey& survey) {
  nlohmann::ordered_json properties = {{"name", record.name}, {"address", record.address}};
  properties["accuracy"] = record.accuracy ? nlohmann::ordered_json(*record.accuracy) : nullptr;
  for (const OtherKey& other : record.others) {
    // Looked up by the folded key, so records that write a key in different case share one
    // property.
    properties[survey.propertyName(other.folded)] = other.value;
  }
  nlohmann::ordered_json geometry = nullptr;
  if (record.position) {
    geometry = {{"type", "Point"},
                {"coordinates", {record.position->longitude, record.position->latitude}}};
  }
  return {{"type", "Feature"}, {"geometry", geometry}, {"properties", properties}};
}

}  // namespace tarvek::exporter
