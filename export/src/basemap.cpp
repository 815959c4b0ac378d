#include "basemap.h"

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "dossier_reader.h"
#include "drawn_nodes.h"
#include "line_joining.h"
#include "node_locations.h"
#include "utf8_text.h"

namespace tarvek::exporter {
namespace {

/// Longer names are cut: no real street name comes near it.
constexpr std::size_t longestName = 200;

// The cut counts bytes and may split a multi-byte character, so the UTF-8 check has to come after
// it.
std::string nameOf(const osmium::TagList& tags) {
  const char* name = tags["name"];
  if (name == nullptr) return {};
  std::string_view text(name);
  return validUtf8(text.substr(0, std::min(text.size(), longestName)));
}

bool tagIs(const osmium::TagList& tags, const char* key,
           std::initializer_list<std::string_view> values) {
  const char* value = tags[key];
  return value != nullptr && std::find(values.begin(), values.end(), value) != values.end();
}

// The first match wins: a way tagged as both a road and a river becomes a road. Values not listed,
// such as footway, give no kind, and the way is left out unless it counts as an area.
std::optional<BaseKind> lineKind(const osmium::TagList& tags) {
  if (tagIs(tags, "highway",
            {"motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link"})) {
    return BaseKind::trunkRoad;
  }
  if (tagIs(tags, "highway", {"secondary", "secondary_link", "tertiary", "tertiary_link"})) {
    return BaseKind::majorStreet;
  }
  if (tagIs(tags, "highway",
            {"unclassified", "residential", "living_street", "pedestrian", "road"})) {
    return BaseKind::minorStreet;
  }
  if (tagIs(tags, "waterway", {"river", "canal"})) return BaseKind::river;
  if (tagIs(tags, "waterway", {"stream"})) return BaseKind::stream;
  return std::nullopt;
}

std::optional<BaseKind> areaKind(const osmium::TagList& tags) {
  if (tagIs(tags, "natural", {"water"}) || tagIs(tags, "landuse", {"reservoir", "basin"}) ||
      tagIs(tags, "waterway", {"riverbank"})) {
    return BaseKind::water;
  }
  if (tagIs(tags, "landuse", {"residential", "commercial", "retail", "industrial"})) {
    return BaseKind::builtUp;
  }
  return std::nullopt;
}

/// The squared distance, in squared degrees, of `p` from the segment `a`-`b`.
double squaredOffset(const Position& p, const Position& a, const Position& b) {
  const double dx = b.longitude - a.longitude;
  const double dy = b.latitude - a.latitude;
  const double length = dx * dx + dy * dy;
  double t =
      length > 0 ? ((p.longitude - a.longitude) * dx + (p.latitude - a.latitude) * dy) / length : 0;
  // Clamping keeps the nearest point on the segment. For a = (0, 0), b = (4, 0) and p = (6, 3), t
  // is 24 / 16 = 1.5 and becomes 1, so the result is 2² + 3² = 13. When both ends coincide, as for
  // a closed ring, t is 0 and the distance is taken from that point.
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.longitude + t * dx - p.longitude;
  const double ey = a.latitude + t * dy - p.latitude;
  return ex * ex + ey * ey;
}

/// The points of `points` that a line within `tolerance` of it needs (Douglas-Peucker), with a
/// stack in place of recursion: a long way does not grow the call stack.
std::vector<Position> simplified(const std::vector<Position>& points, double tolerance) {
  if (points.size() <= 2) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, points.size() - 1}};
  const double limit = tolerance * tolerance;
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    double farthest = 0;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double offset = squaredOffset(points[i], points[first], points[last]);
      if (offset > farthest) {
        farthest = offset;
        at = i;
      }
    }
    // Both sides are squared, which spares a square root. A point exactly at the tolerance is
    // dropped. A split point lies strictly between the ends, so spans shrink and the loop ends.
    if (farthest > limit) {
      keep[at] = true;
      spans.push_back({first, at});
      spans.push_back({at, last});
    }
  }
  std::vector<Position> kept;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (keep[i]) kept.push_back(points[i]);
  }
  return kept;
}

/// The kind of line or area `way` is drawn as, if any: an area only where its way is closed.
std::optional<BaseKind> kindOf(const osmium::Way& way) {
  if (const auto line = lineKind(way.tags())) return line;
  if (way.is_closed()) return areaKind(way.tags());
  return std::nullopt;
}

/// Whether `way` is drawn as a line (else as an area).
bool drawnAsLine(const osmium::Way& way) { return lineKind(way.tags()).has_value(); }

/// The least important kind the first view of `area` can show at all: a street of a few
/// hundred metres is less than a pixel of the view of a country, and its built-up areas and
/// streams are specks.
BaseKind leastKindShown(const GeoBox& area) {
  const double span = std::max(area.north - area.south, area.east - area.west);
  if (span <= 2) return BaseKind::stream;
  if (span <= 4) return BaseKind::builtUp;
  if (span <= 8) return BaseKind::majorStreet;
  return BaseKind::river;
}

/// How long the ends of a line of `kind` tagged `tags` are kept when not all fit: by its kind,
/// and of the main roads the motorways longest, then the trunk roads, then the primary ones.
int importanceOf(BaseKind kind, const osmium::TagList& tags) {
  const int importance = static_cast<int>(kind);
  if (kind != BaseKind::trunkRoad) return importance;
  if (tagIs(tags, "highway", {"motorway", "motorway_link"})) return importance + 2;
  if (tagIs(tags, "highway", {"trunk", "trunk_link"})) return importance + 1;
  return importance;
}

/// The nodes kept of the ways drawn of kinds from `least` on, at most `capacity`.
class WantedNodes : public osmium::handler::Handler {
 public:
  WantedNodes(BaseKind least, std::size_t capacity) : least_(least), nodes_(capacity) {}

  void way(const osmium::Way& way) {
    const auto kind = kindOf(way);
    if (!kind || *kind < least_) return;
    const std::span<const osmium::NodeRef> nodes(way.nodes().begin(), way.nodes().end());
    if (drawnAsLine(way)) {
      nodes_.addLine(way.id(), importanceOf(*kind, way.tags()), nodes);
    } else {
      nodes_.addArea(nodes);
    }
  }

  std::vector<osmium::object_id_type> sorted() && { return std::move(nodes_).sorted(); }

 private:
  BaseKind least_;
  DrawnNodes nodes_;
};

/// The detail the first view of `area` shows: about a pixel of it (some 1,000 pixels across),
/// halved, in degrees.
double finestDetail(const GeoBox& area) {
  return std::max(area.north - area.south, area.east - area.west) / 4000;
}

/// Keeps the locations of the nodes inside the area (an extract lists nodes before the ways),
/// of all of them or of the `wanted` ones, then the ways of kinds from `least` on, simplified
/// to what the first view shows as they come, and the places. So what is held follows the
/// nodes inside the area, at about 12 bytes each, or the bounded `wanted`, and the detail of
/// the view, not the size of the extract.
class BasemapHandler : public osmium::handler::Handler {
 public:
  /// `wanted`: the nodes to keep, sorted; none to keep all inside the area. A way is drawn
  /// through its wanted nodes only, the others passed over.
  BasemapHandler(const GeoBox& area, BaseKind least,
                 const std::optional<std::vector<osmium::object_id_type>>& wanted, Basemap& basemap)
      : area_(area),
        detail_(finestDetail(area)),
        least_(least),
        wanted_(wanted),
        basemap_(basemap) {}

  void node(const osmium::Node& node) {
    const osmium::Location location = node.location();
    if (!location.valid()) return;
    const Position at{location.lat(), location.lon()};
    if (!area_.contains(at)) return;
    if (tagIs(node.tags(), "place", {"city", "town", "village", "suburb", "hamlet"})) {
      std::string name = nameOf(node.tags());
      if (!name.empty()) basemap_.places.push_back({node.tags()["place"], std::move(name), at});
    }
    if (!wanted(node.id())) return;
    nodes_.add(node.id(), location);
  }

  void way(const osmium::Way& way) {
    if (!sealed_) {
      nodes_.seal();
      sealed_ = true;
    }
    const auto kind = kindOf(way);
    if (!kind || *kind < least_) return;
    if (!drawnAsLine(way)) {
      BaseShape shape{*kind, {}, {}};
      for (const osmium::NodeRef& ref : way.nodes()) {
        if (!wanted(ref.ref())) continue;
        const auto at = find(ref.ref());
        if (!at) return;  // not wholly inside
        shape.points.push_back(*at);
      }
      shape.points = simplified(shape.points, detail_);
      if (shape.points.size() >= 4 && mayDraw(shape.points.size())) {
        basemap_.areas.push_back(std::move(shape));
      }
      return;
    }
    // A line leaves the area and may come back: each run inside is a line of its own.
    BaseShape shape{*kind, nameOf(way.tags()), {}};
    LineEnds ends{};
    const auto finish = [&] {
      if (shape.points.size() >= 2) {
        std::vector<Position> points = simplified(shape.points, detail_);
        if (mayDraw(points.size())) {
          basemap_.lines.push_back({shape.kind, shape.name, std::move(points)});
          lineEnds_.push_back(ends);
        }
      }
      shape.points.clear();
    };
    for (const osmium::NodeRef& ref : way.nodes()) {
      if (!wanted(ref.ref())) continue;
      if (const auto at = find(ref.ref())) {
        if (shape.points.empty()) ends.first = ref.ref();
        ends.last = ref.ref();
        shape.points.push_back(*at);
      } else {
        finish();
      }
    }
    finish();
  }

  /// The end nodes of each line of the basemap, in its order.
  const std::vector<LineEnds>& lineEnds() const noexcept { return lineEnds_; }

 private:
  /// Whether a shape of `points` more may be kept, and if so counts them. The points drawn
  /// stay within a few times the nodes kept (a real junction joins a handful of ways), so
  /// that an extract of many ways over the same few nodes cannot make them grow without end.
  bool mayDraw(std::size_t points) {
    const std::size_t most = 4 * nodes_.size() + 1024;
    if (points > most - std::min(most, pointsDrawn_)) return false;
    pointsDrawn_ += points;
    return true;
  }

  bool wanted(osmium::object_id_type id) const {
    return !wanted_ || std::binary_search(wanted_->begin(), wanted_->end(), id);
  }

  /// Where node `id` is, none when it lies outside the area or is not in the extract.
  std::optional<Position> find(osmium::object_id_type id) const {
    const auto location = nodes_.find(id);
    if (!location) return std::nullopt;
    return Position{location->lat(), location->lon()};
  }

  const GeoBox& area_;
  double detail_;
  BaseKind least_;
  const std::optional<std::vector<osmium::object_id_type>>& wanted_;
  Basemap& basemap_;
  NodeLocations nodes_;
  std::vector<LineEnds> lineEnds_;
  std::size_t pointsDrawn_ = 0;
  bool sealed_ = false;
};

std::string_view kindName(BaseKind kind) {
  switch (kind) {
    case BaseKind::stream:
      return "stream";
    case BaseKind::minorStreet:
      return "minor";
    case BaseKind::builtUp:
      return "built";
    case BaseKind::majorStreet:
      return "major";
    case BaseKind::river:
      return "river";
    case BaseKind::water:
      return "water";
    case BaseKind::trunkRoad:
      break;
  }
  // Trunk roads leave the switch and end here. Without a default label, a compiler that checks
  // switches can point out a kind added later.
  return "trunk";
}

/// The points of a shape as 1e-5 degrees, longitude first, each after the first as a step.
std::vector<std::int64_t> steps(const std::vector<Position>& points) {
  std::vector<std::int64_t> coordinates;
  std::int64_t x = 0;
  std::int64_t y = 0;
  for (const Position& at : points) {
    const auto nx = static_cast<std::int64_t>(std::llround(at.longitude * 1e5));
    const auto ny = static_cast<std::int64_t>(std::llround(at.latitude * 1e5));
    if (nx == x && ny == y && !coordinates.empty()) continue;
    coordinates.push_back(nx - x);
    coordinates.push_back(ny - y);
    x = nx;
    y = ny;
  }
  return coordinates;
}

std::string jsonString(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// Writes one shape or place, `{"c":[...],"k":"...","n":"..."}`, the name left out when empty.
void appendItem(std::string& out, const std::vector<std::int64_t>& coordinates,
                std::string_view kind, std::string_view name) {
  out += R"({"c":[)";
  for (std::size_t i = 0; i < coordinates.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(coordinates[i]);
  }
  out += R"(],"k":)";
  out += jsonString(kind);
  if (!name.empty()) {
    out += R"(,"n":)";
    out += jsonString(name);
  }
  out += '}';
}

/// Writes the shapes of `shapes` of at least `least` importance, simplified within
/// `tolerance`, as a JSON array; false as soon as `out` outgrows `budget`, so that a try that
/// cannot fit never takes more than the budget.
bool appendShapes(std::string& out, const std::vector<BaseShape>& shapes, BaseKind least,
                  double tolerance, std::size_t fewestPoints, std::size_t budget) {
  out += '[';
  bool first = true;
  for (const BaseShape& shape : shapes) {
    if (shape.kind < least) continue;
    const std::vector<std::int64_t> coordinates = steps(simplified(shape.points, tolerance));
    if (coordinates.size() < 2 * fewestPoints) continue;
    if (!first) out += ',';
    first = false;
    appendItem(out, coordinates, kindName(shape.kind), shape.name);
    if (out.size() > budget) return false;
  }
  out += ']';
  return true;
}

/// The page's JSON of `basemap` at `least` and `tolerance`, none when it outgrows `budget`.
std::optional<std::string> pageWithin(const Basemap& basemap, BaseKind least, double tolerance,
                                      std::size_t budget) {
  std::string text = R"({"areas":)";
  if (!appendShapes(text, basemap.areas, least, tolerance, 4, budget)) return std::nullopt;
  text += R"(,"lines":)";
  if (!appendShapes(text, basemap.lines, least, tolerance, 2, budget)) return std::nullopt;
  text += R"(,"places":[)";
  bool first = true;
  for (const BasePlace& place : basemap.places) {
    // At a coarse scale only the larger places are named.
    const bool small = place.kind == "hamlet" || place.kind == "suburb";
    if (small && least >= BaseKind::builtUp) continue;
    if (place.kind == "village" && least >= BaseKind::majorStreet) continue;
    if (!first) text += ',';
    first = false;
    appendItem(text, steps({place.at}), place.kind, place.name);
    if (text.size() > budget) return std::nullopt;
  }
  text += "]}";
  if (text.size() > budget) return std::nullopt;
  return text;
}

}  // namespace

Basemap readBasemap(const std::string& path, const GeoBox& area, std::size_t wideNodes) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw ExportError(path + ": cannot open for reading: No such file or directory");
  }
  // A pipe or a device would block the reading, or never end it.
  if (status.type() != std::filesystem::file_type::regular) {
    throw ExportError(path +
                      ": the basemap is no regular file (an OpenStreetMap extract, "
                      ".osm.pbf or .osm, is expected)");
  }
  Basemap basemap;
  const BaseKind least = leastKindShown(area);
  try {
    // Over a wide area only the larger kinds are drawn: a first reading of the ways names a
    // bounded number of their nodes, and no other node is kept.
    std::optional<std::vector<osmium::object_id_type>> wanted;
    if (least > BaseKind::stream) {
      osmium::io::Reader ways(path, osmium::osm_entity_bits::way);
      WantedNodes wantedNodes(least, wideNodes);
      osmium::apply(ways, wantedNodes);
      ways.close();
      wanted = std::move(wantedNodes).sorted();
    }
    osmium::io::Reader reader(path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
    BasemapHandler handler(area, least, wanted, basemap);
    osmium::apply(reader, handler);
    reader.close();
    basemap.lines = joinedLines(std::move(basemap.lines), handler.lineEnds());
  } catch (const std::exception& failure) {
    throw ExportError(path + ": cannot be read as an OpenStreetMap extract: " + failure.what());
  }
  return basemap;
}

std::string basemapJson(const Basemap& basemap, const GeoBox& area, std::size_t budget) {
  const double span = std::max(area.north - area.south, area.east - area.west);
  double tolerance = finestDetail(area);
  for (BaseKind least = BaseKind::stream;;) {
    if (auto text = pageWithin(basemap, least, tolerance, budget)) return std::move(*text);
    tolerance *= 2;
    if (least < BaseKind::trunkRoad) least = static_cast<BaseKind>(static_cast<int>(least) + 1);
    if (tolerance > span) return R"({"lines":[],"areas":[],"places":[]})";
  }
}

}  // namespace tarvek::exporter
