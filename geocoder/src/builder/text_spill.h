#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "builder/file_seam.h"
#include "builder/spill_file.h"

namespace pelsund {

/// Texts of any length kept for a build, each found again by where it was put: in memory up to
/// a budget, and from there on all in a `SpillFile`.
class TextSpill {
 public:
  /// Holds about `memory` bytes; beyond it writes to a spill file at `path` through `seam`.
  TextSpill(std::size_t memory, std::string path, FileSeam* seam);

  /// Where a text was put.
  struct Place {
    std::uint64_t offset;
    std::uint32_t size;
  };
  /// Keeps `text`, which must be shorter than 4 GiB.
  Place add(std::string_view text);
  /// The text kept at `place`, into `text`.
  void read(Place place, std::string& text);

 private:
  std::size_t memory_;
  std::string path_;
  FileSeam* seam_;
  std::string held_;  // all texts while they fit
  std::unique_ptr<SpillFile> file_;
  bool flushed_ = false;
};

}  // namespace pelsund
