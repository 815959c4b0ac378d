#include "builder/area_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "builder/spill_file.h"
#include "data_error.h"

namespace pelsund {
namespace {

constexpr double unitsPerDegree = 1e7;
// About five metres north to south: finer corners than that add edges, not answers.
constexpr std::int32_t closestCorners = 500;
// Each band holds about this many of an area's edges; no area has more bands than the cap.
constexpr std::size_t edgesPerBand = 4;
constexpr std::size_t maximumBands = 4096;
// An edge is stored in every band it spans; where that would store an area's edges more than
// this many times over, as a ring zigzagging from south to north would, it gets fewer bands.
constexpr std::size_t mostCopies = 8;
// The grid's cells: about five kilometres, larger where that would make too many.
constexpr double minimumCellDegrees = 0.05;
constexpr double maximumCells = 1e6;
// The words of an edge: from latitude, from longitude, to latitude, to longitude.
constexpr std::size_t edgeWords = 4;
// A reader reads the spill file a run of bands at a time, and keeps the last runs read: the
// objects asked about come a street at a time, so the same few runs answer for many. What it
// keeps stays within a bound, which a country's ring of a million corners would pass.
constexpr std::uint32_t bandsRead = 16;
constexpr std::size_t heldRuns = 256;
constexpr std::size_t mostHeldWords = (std::size_t{1} << 20) / sizeof(std::uint32_t);
// An area whose record is no larger is read whole, in one read.
constexpr std::size_t wholeWords = 1024;
constexpr std::size_t spillBuffer = std::size_t{1} << 16;

std::int32_t units(double degrees) {
  return static_cast<std::int32_t>(
      std::lround(std::clamp(degrees, -180.0, 180.0) * unitsPerDegree));
}

std::uint32_t bandOf(std::int32_t lat, std::int32_t south, std::int32_t north,
                     std::uint32_t bands) {
  const std::int64_t offset = std::int64_t{lat} - south;
  const std::int64_t height = std::int64_t{north} - south + 1;
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(offset * bands / height, 0, bands - 1));
}

std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::int32_t value(std::uint32_t word) { return static_cast<std::int32_t>(word); }

}  // namespace

AreaIndex::AreaIndex() : share_(std::numeric_limits<std::size_t>::max()) {}

AreaIndex::AreaIndex(std::size_t share, std::string path, FileSeam* seam)
    : share_(share), path_(std::move(path)), seam_(seam) {}

AreaIndex::AreaIndex(AreaIndex&&) noexcept = default;
AreaIndex& AreaIndex::operator=(AreaIndex&&) noexcept = default;
AreaIndex::~AreaIndex() = default;

std::uint32_t AreaIndex::add(const std::vector<std::vector<Position>>& rings) {
  // Each ring's corners, then its first again; an edge is named by the corner it starts at.
  std::vector<Point> points;
  std::vector<std::uint32_t> edges;
  for (const std::vector<Position>& ring : rings) {
    const std::size_t first = points.size();
    for (const Position& p : ring) {
      const Point point{units(p.lat), units(p.lon)};
      if (points.size() > first &&
          std::abs(std::int64_t{point.lat} - points.back().lat) < closestCorners &&
          std::abs(std::int64_t{point.lon} - points.back().lon) < closestCorners) {
        continue;
      }
      points.push_back(point);
    }
    // Closed whether or not the last corner repeats the first.
    if (points.size() - first >= 2 && points.back().lat == points[first].lat &&
        points.back().lon == points[first].lon) {
      points.pop_back();
    }
    if (points.size() - first < 3) {
      points.resize(first);
      continue;
    }
    points.push_back(points[first]);
    for (std::size_t i = first; i + 1 < points.size(); ++i) {
      edges.push_back(static_cast<std::uint32_t>(i));
    }
  }
  Area area{{0, 0}, {-1, -1}, 0, 0, recordEnd_};
  if (edges.empty()) {
    areas_.push_back(area);
    return static_cast<std::uint32_t>(areas_.size() - 1);
  }
  area.south_west = area.north_east = points[edges.front()];
  for (const std::uint32_t i : edges) {
    area.south_west.lat = std::min(area.south_west.lat, points[i].lat);
    area.south_west.lon = std::min(area.south_west.lon, points[i].lon);
    area.north_east.lat = std::max(area.north_east.lat, points[i].lat);
    area.north_east.lon = std::max(area.north_east.lon, points[i].lon);
  }
  const auto span = [&](std::uint32_t edge, std::uint32_t bands) {
    const auto [low, high] = std::minmax(points[edge].lat, points[edge + 1].lat);
    return std::make_pair(bandOf(low, area.south_west.lat, area.north_east.lat, bands),
                          bandOf(high, area.south_west.lat, area.north_east.lat, bands));
  };
  // The bands change which edges a point is tested against, never the answer.
  const std::uint64_t mostEntries = std::min<std::uint64_t>(
      std::uint64_t{mostCopies} * edges.size(),
      (std::numeric_limits<std::uint32_t>::max() - maximumBands - 1) / edgeWords);
  area.bands = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(edges.size() / edgesPerBand, 1, maximumBands));
  std::vector<std::uint32_t> starts;
  while (true) {
    starts.assign(area.bands + 1, 0);
    std::uint64_t entries = 0;
    for (const std::uint32_t edge : edges) {
      const auto [first, last] = span(edge, area.bands);
      for (std::uint32_t b = first; b <= last; ++b) ++starts[b + 1];
      entries += last - first + 1;
    }
    if (entries <= mostEntries || area.bands == 1) break;
    area.bands /= 2;
  }
  // Counting sort of the edges into the bands they span, behind the bands' starts.
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<std::uint32_t> record(starts.size() + edgeWords * std::size_t{starts.back()});
  std::copy(starts.begin(), starts.end(), record.begin());
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (const std::uint32_t edge : edges) {
    const auto [first, last] = span(edge, area.bands);
    for (std::uint32_t b = first; b <= last; ++b) {
      std::uint32_t* at = record.data() + starts.size() + edgeWords * std::size_t{next[b]++};
      at[0] = word(points[edge].lat);
      at[1] = word(points[edge].lon);
      at[2] = word(points[edge + 1].lat);
      at[3] = word(points[edge + 1].lon);
    }
  }
  area.words = static_cast<std::uint32_t>(record.size());
  append(record);
  areas_.push_back(area);
  return static_cast<std::uint32_t>(areas_.size() - 1);
}

void AreaIndex::append(const std::vector<std::uint32_t>& record) {
  const std::size_t held = (words_.size() + record.size()) * sizeof(std::uint32_t);
  if (!file_ && seam_ != nullptr && held + areas_.size() * sizeof(Area) > share_) {
    // From here on every record goes to the file, those held first.
    file_ = std::make_unique<SpillFile>(path_, *seam_, spillBuffer);
    file_->append(words_.data(), words_.size() * sizeof(std::uint32_t));
    std::vector<std::uint32_t>().swap(words_);
  }
  if (file_) {
    file_->append(record.data(), record.size() * sizeof(std::uint32_t));
  } else {
    // Grown by hand, so that the vector never holds more than the share allows.
    const std::size_t needed = words_.size() + record.size();
    if (needed > words_.capacity()) {
      const std::size_t most = std::max(needed, share_ / sizeof(std::uint32_t));
      words_.reserve(std::min(std::max(needed, 2 * words_.capacity()), most));
    }
    words_.insert(words_.end(), record.begin(), record.end());
  }
  recordEnd_ += record.size();
}

void AreaIndex::read(std::uint64_t word, std::uint32_t* into, std::size_t words) const {
  file_->readAt(word * sizeof(std::uint32_t), into, words * sizeof(std::uint32_t));
}

bool AreaIndex::holds(Point at, std::span<const std::uint32_t> edges) {
  // A ray from the point to the east crosses the rings an odd number of times when inside.
  bool inside = false;
  for (std::size_t i = 0; i + edgeWords <= edges.size(); i += edgeWords) {
    const Point from{value(edges[i]), value(edges[i + 1])};
    const Point to{value(edges[i + 2]), value(edges[i + 3])};
    if ((from.lat > at.lat) == (to.lat > at.lat)) continue;
    const double crossing = from.lon + static_cast<double>(std::int64_t{at.lat} - from.lat) *
                                           static_cast<double>(std::int64_t{to.lon} - from.lon) /
                                           static_cast<double>(std::int64_t{to.lat} - from.lat);
    if (at.lon < crossing) inside = !inside;
  }
  return inside;
}

std::int64_t AreaIndex::rowOf(std::int32_t lat) const {
  return static_cast<std::int64_t>(std::floor(lat / unitsPerDegree / cellDegrees_) - south_);
}

std::int64_t AreaIndex::columnOf(std::int32_t lon) const {
  return static_cast<std::int64_t>(std::floor(lon / unitsPerDegree / cellDegrees_) - west_);
}

void AreaIndex::prepare() {
  if (file_) file_->flush();
  words_.shrink_to_fit();
  areas_.shrink_to_fit();
  cellStarts_.clear();
  cellAreas_.clear();
  rows_ = columns_ = 0;
  double south = 90, north = -90, west = 180, east = -180;
  for (const Area& area : areas_) {
    if (area.bands == 0) continue;
    south = std::min(south, area.south_west.lat / unitsPerDegree);
    west = std::min(west, area.south_west.lon / unitsPerDegree);
    north = std::max(north, area.north_east.lat / unitsPerDegree);
    east = std::max(east, area.north_east.lon / unitsPerDegree);
  }
  if (south > north) return;
  cellDegrees_ =
      std::max(minimumCellDegrees, std::sqrt((north - south) * (east - west) / maximumCells));
  south_ = std::floor(south / cellDegrees_);
  west_ = std::floor(west / cellDegrees_);
  const auto row = [&](std::int32_t lat) { return rowOf(lat); };
  const auto column = [&](std::int32_t lon) { return columnOf(lon); };
  rows_ = row(units(north)) + 1;
  columns_ = column(units(east)) + 1;
  cellStarts_.assign(static_cast<std::size_t>(rows_ * columns_) + 1, 0);
  const auto eachCell = [&](const Area& area, const auto& visit) {
    for (std::int64_t r = row(area.south_west.lat); r <= row(area.north_east.lat); ++r) {
      for (std::int64_t c = column(area.south_west.lon); c <= column(area.north_east.lon); ++c) {
        visit(static_cast<std::size_t>(r * columns_ + c));
      }
    }
  };
  for (const Area& area : areas_) {
    if (area.bands > 0) eachCell(area, [&](std::size_t cell) { ++cellStarts_[cell + 1]; });
  }
  for (std::size_t i = 1; i < cellStarts_.size(); ++i) cellStarts_[i] += cellStarts_[i - 1];
  cellAreas_.resize(cellStarts_.back());
  std::vector<std::size_t> next(cellStarts_.begin(), cellStarts_.end() - 1);
  for (std::uint32_t a = 0; a < areas_.size(); ++a) {
    if (areas_[a].bands == 0) continue;
    eachCell(areas_[a], [&](std::size_t cell) { cellAreas_[next[cell]++] = a; });
  }
}

AreaIndex::Reader::Reader(const AreaIndex& index) : index_(index) {
  if (index_.file_) held_.resize(heldRuns);
}

std::span<const std::uint32_t> AreaIndex::Reader::band(const Area& area, std::uint32_t band) {
  const std::uint64_t edges = area.record + area.bands + 1;
  if (!index_.file_) {
    const std::uint32_t* starts = index_.words_.data() + area.record + band;
    return {index_.words_.data() + edges + edgeWords * std::uint64_t{starts[0]},
            edgeWords * std::size_t{starts[1] - starts[0]}};
  }
  const bool whole = area.words <= wholeWords;
  const std::uint32_t first = whole ? 0 : band / bandsRead * bandsRead;
  Held& held = held_[(area.record * 0x9E3779B97F4A7C15u + first) % held_.size()];
  if (held.record != area.record || held.first != first) {
    const std::uint32_t count = whole ? area.bands : std::min(area.bands - first, bandsRead);
    heldWords_ -= held.words.size();
    held.record = ~std::uint64_t{0};
    std::vector<std::uint32_t>& words = held.words;
    if (whole) {
      words.resize(area.words);
      index_.read(area.record, words.data(), words.size());
    } else {
      words.resize(count + 1);
      index_.read(area.record + first, words.data(), count + 1);
    }
    const std::uint64_t edgeCount = std::uint64_t{words[count]} - words[0];
    if (!std::is_sorted(words.begin(), words.begin() + count + 1) ||
        edges + edgeWords * std::uint64_t{words[count]} > area.record + area.words ||
        (whole && words.size() != count + 1 + edgeWords * edgeCount)) {
      throw DataError("the areas' spill file holds a damaged band");
    }
    const std::size_t size = count + 1 + edgeWords * static_cast<std::size_t>(edgeCount);
    if (heldWords_ + size > mostHeldWords) {
      for (Held& other : held_) {
        if (&other == &held) continue;
        std::vector<std::uint32_t>().swap(other.words);
        other.record = ~std::uint64_t{0};
      }
      heldWords_ = 0;
    }
    if (!whole) {
      words.resize(size);
      index_.read(edges + edgeWords * std::uint64_t{words[0]}, words.data() + count + 1,
                  size - count - 1);
    }
    words.shrink_to_fit();
    heldWords_ += size;
    held.record = area.record;
    held.first = first;
    held.count = count;
  }
  const std::uint32_t* starts = held.words.data() + (band - first);
  return std::span<const std::uint32_t>(held.words)
      .subspan(held.count + 1 + edgeWords * std::size_t{starts[0] - held.words[0]},
               edgeWords * std::size_t{starts[1] - starts[0]});
}

void AreaIndex::Reader::containing(Position at, std::vector<std::uint32_t>& found) {
  found.clear();
  if (index_.rows_ == 0) return;
  const Point point{units(at.lat), units(at.lon)};
  const std::int64_t r = index_.rowOf(point.lat), c = index_.columnOf(point.lon);
  if (r < 0 || r >= index_.rows_ || c < 0 || c >= index_.columns_) return;
  const auto cell = static_cast<std::size_t>(r * index_.columns_ + c);
  for (std::size_t i = index_.cellStarts_[cell]; i < index_.cellStarts_[cell + 1]; ++i) {
    const std::uint32_t number = index_.cellAreas_[i];
    const Area& area = index_.areas_[number];
    if (area.bands == 0 || point.lat < area.south_west.lat || point.lat > area.north_east.lat ||
        point.lon < area.south_west.lon || point.lon > area.north_east.lon) {
      continue;
    }
    const std::uint32_t b = bandOf(point.lat, area.south_west.lat, area.north_east.lat, area.bands);
    if (holds(point, band(area, b))) found.push_back(number);
  }
}

}  // namespace pelsund
