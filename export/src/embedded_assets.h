#pragma once

#include <string_view>

/// The files the map page carries, built into the program so that the page fetches nothing.
namespace tarvek::exporter::assets {

/// Leaflet's style sheet and script (Debian's libjs-leaflet).
extern const std::string_view leafletCss;
extern const std::string_view leafletJs;
/// The TopoJSON decoder (npm topojson-client).
extern const std::string_view topojsonJs;
/// Natural Earth's country and land outlines as TopoJSON (npm world-atlas).
extern const std::string_view worldOutlines;
/// The page around them, with a `@@NAME@@` mark where each part goes, and its own script.
extern const std::string_view pageHtml;
extern const std::string_view pageJs;

}  // namespace tarvek::exporter::assets
