#pragma once

#include <nlohmann/json.hpp>

#include "export_record.h"
#include "survey.h"

namespace tarvek::exporter {

/// `record` as a GeoJSON Feature: a Point (longitude first), or a null geometry without a
/// position; the properties name, address and accuracy (a number, or null), then every other
/// key under its property name from `survey`. Texts must be UTF-8.
nlohmann::ordered_json geoJsonFeature(const ExportRecord& record, const Survey& survey);

}  // namespace tarvek::exporter
