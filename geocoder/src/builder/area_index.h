#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "builder/position.h"

namespace pelsund {

class FileSeam;
class SpillFile;

/// Areas (administrative and postcode boundaries) by their rings, for the areas a point lies
/// in. A grid over their bounding boxes narrows each question to the few areas near the
/// point, and each area's edges are kept in bands of latitude, so that the exact test reads
/// only the edges at the point's latitude: a country's hundred thousand areas, each of
/// thousands of corners, cost a few dozen edge tests a point.
///
/// The bands' edges are held within a share of memory; once they outgrow it, they all go to a
/// spill file, and each `Reader` reads the bands it tests from there, keeping the last ones
/// read. Only a few dozen bytes an area stay in memory: its bounding box and the grid.
class AreaIndex {
  struct Area;

 public:
  /// Holds every edge in memory, however many.
  AreaIndex();
  /// Holds about `share` bytes of edges; beyond that they go to a `SpillFile` at `path`,
  /// written and read through `seam`.
  AreaIndex(std::size_t share, std::string path, FileSeam* seam);
  AreaIndex(AreaIndex&&) noexcept;
  AreaIndex& operator=(AreaIndex&&) noexcept;
  ~AreaIndex();

  /// Adds an area of `rings`, outer and inner alike: a point lies inside where it lies inside
  /// an odd number of them. Corners closer than about five metres to the one kept before are
  /// dropped, which changes the answer only that close to the border. Returns the area's
  /// number, counted from 0; an area without any edge is kept but holds no point. Throws
  /// `DataError` where the spill file fails.
  std::uint32_t add(const std::vector<std::vector<Position>>& rings);

  /// Builds the grid; call after the last `add` and before the first `Reader`.
  void prepare();

  std::size_t size() const { return areas_.size(); }
  /// Whether the edges went to the spill file.
  bool spilled() const { return file_ != nullptr; }

  /// Answers which areas hold a point, for one thread at a time; each thread takes its own.
  class Reader {
   public:
    explicit Reader(const AreaIndex& index);
    /// The numbers of the areas that hold `at`, in ascending order, into `found`. Throws
    /// `DataError` where the spill file cannot be read.
    void containing(Position at, std::vector<std::uint32_t>& found);

   private:
    // A run of bands read from the spill file, by its area's record and its first band: the
    // starts of its `count` bands and an end, then their edges' words.
    struct Held {
      std::uint64_t record = ~std::uint64_t{0};
      std::uint32_t first = 0;
      std::uint32_t count = 0;
      std::vector<std::uint32_t> words;
    };
    std::span<const std::uint32_t> band(const Area& area, std::uint32_t band);
    const AreaIndex& index_;
    std::vector<Held> held_;
    std::size_t heldWords_ = 0;  // of all runs held
  };

 private:
  // Degrees in units of 1e-7, as OpenStreetMap stores them: half the memory of doubles.
  struct Point {
    std::int32_t lat, lon;
  };
  // An area's record, in `words_` or the spill file at word `record`: the first edge of each
  // of its `bands` and an end, counted from the first, then each band's edges as four words
  // (the corners it runs from and to, latitude first), an edge once in every band it spans.
  struct Area {
    Point south_west, north_east;
    std::uint32_t bands;  // of latitude between south and north; 0 for an area without edges
    std::uint32_t words;  // of its record
    std::uint64_t record;
  };
  // Whether `at` lies inside by the edges of its band.
  static bool holds(Point at, std::span<const std::uint32_t> edges);
  std::int64_t rowOf(std::int32_t lat) const;
  std::int64_t columnOf(std::int32_t lon) const;
  void append(const std::vector<std::uint32_t>& record);
  void read(std::uint64_t word, std::uint32_t* into, std::size_t words) const;

  std::vector<Area> areas_;
  std::vector<std::uint32_t> words_;  // the records while they are held
  std::uint64_t recordEnd_ = 0;       // the words of all records
  std::size_t share_;
  std::string path_;
  FileSeam* seam_ = nullptr;
  std::unique_ptr<SpillFile> file_;
  // The grid over all areas' bounding boxes: each cell lists the areas whose box meets it.
  double cellDegrees_ = 1;
  double south_ = 0, west_ = 0;  // in cells
  std::int64_t rows_ = 0, columns_ = 0;
  std::vector<std::size_t> cellStarts_;
  std::vector<std::uint32_t> cellAreas_;
};

}  // namespace pelsund
