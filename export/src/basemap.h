#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export_record.h"
#include "map_view.h"

namespace tarvek::exporter {

/// What a line or an area of the background map shows, from the least to the most important
/// at a coarse scale.
enum class BaseKind { stream, minorStreet, builtUp, majorStreet, river, water, trunkRoad };

/// A street, a river or the outline of a water or built-up area (its ring closed).
struct BaseShape {
  BaseKind kind;
  /// The name as tagged (valid UTF-8, bounded), empty when it has none.
  std::string name;
  std::vector<Position> points;
};

/// A city, town, village, suburb or hamlet, by its name.
struct BasePlace {
  std::string kind;
  std::string name;
  Position at;
};

/// The background map of one area.
struct Basemap {
  std::vector<BaseShape> lines;
  std::vector<BaseShape> areas;
  std::vector<BasePlace> places;
};

/// The most nodes of the ways drawn over an area wider than 2 degrees: about a million, more
/// than the page's budget can show, in some 40 MB.
inline constexpr std::size_t wideNodesKept = std::size_t{1} << 20;

/// The streets, waters, built-up areas and places of the OpenStreetMap extract `path` (PBF or
/// XML) inside `area`: lines cut where they leave it and joined where ways of one kind and name
/// meet end to end (`joinedLines`), areas that lie wholly inside it (outlines
/// drawn as closed ways), both simplified to the detail that `basemapJson` starts from, and
/// only of the kinds a view of an area so wide can show (over more than 2 degrees no minor
/// streets or streams, over more than 4 no built-up areas, over more than 8 no major streets).
/// Over more than 2 degrees at most `wideNodes` nodes of the ways of the extract are kept, the
/// ways drawn through those (`DrawnNodes` says which). Memory follows the nodes inside `area`
/// up to 2 degrees, and `wideNodes` beyond, not the size of the extract. Raises `ExportError`
/// for a file that is no regular file or cannot be read as an extract.
Basemap readBasemap(const std::string& path, const GeoBox& area,
                    std::size_t wideNodes = wideNodesKept);

/// `basemap` as the map page's JSON, in at most `budget` bytes: lines simplified to what the
/// view of `area` shows, and where that is still too much, coarser and without the least
/// important kinds. Coordinates are 1e-5 degrees, each point after the first of a shape as the
/// step from the one before.
std::string basemapJson(const Basemap& basemap, const GeoBox& area, std::size_t budget);

}  // namespace tarvek::exporter
