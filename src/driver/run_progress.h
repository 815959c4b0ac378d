#pragma once

#include <cstdint>

namespace tarvek {

/// How far the pass over the dossier has come: what the reports at an end of the run name.
class RunProgress {
 public:
  /// Counts one more dossier line read.
  void lineRead() noexcept { ++linesRead_; }
  /// Runs `handle`, which handles the dossier line read last: copies it, and ends its record
  /// when it ends one. A failure it raises leaves that line unhandled and is raised on. Only a
  /// failure is noted, so a line costs no count beyond its read.
  template <typename Handle>
  void handleLine(Handle&& handle) {
    try {
      handle();
    } catch (...) {
      lineCut_ = true;
      throw;
    }
  }
  /// Notes that the copy was opened, and so emptied of an earlier run's.
  void copyOpened() noexcept { copyOpened_ = true; }
  /// Notes that every line of the dossier was handled.
  void inputDone() noexcept { inputDone_ = true; }
  /// Notes that the copy holds the whole dossier and is closed.
  void copyCompleted() noexcept { copyCompleted_ = true; }
  /// Notes that the copy was removed while the run wrote it: no cut copy is left to warn of.
  void copyLost() noexcept { copyLost_ = true; }

  /// The dossier lines read so far: the location a fatal error report shows.
  std::uint32_t linesRead() const noexcept { return linesRead_; }
  /// The dossier lines handled whole: a copy cut short stops before the next one.
  std::uint32_t linesHandled() const noexcept { return linesRead_ - (lineCut_ ? 1 : 0); }
  /// Whether the copy was opened and is not complete: a run's end then leaves a cut copy.
  bool copyIsIncomplete() const noexcept { return copyOpened_ && !copyCompleted_ && !copyLost_; }
  bool inputWasDone() const noexcept { return inputDone_; }

 private:
  std::uint32_t linesRead_ = 0;
  bool lineCut_ = false;
  bool copyOpened_ = false;
  bool inputDone_ = false;
  bool copyCompleted_ = false;
  bool copyLost_ = false;
};

}  // namespace tarvek
