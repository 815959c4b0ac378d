#pragma once

#include <cstdint>

namespace tarvek {

/// How far the pass over the dossier has come: what the reports at an end of the run name.
class RunProgress {
 public:
  /// Counts one more dossier line read.
  void lineRead() noexcept { ++linesRead_; }
  /// The dossier lines read so far: the location a fatal error report shows.
  std::uint32_t linesRead() const noexcept { return linesRead_; }

 private:
  std::uint32_t linesRead_ = 0;
};

}  // namespace tarvek
