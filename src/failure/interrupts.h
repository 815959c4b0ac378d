#pragma once

#include <csignal>

namespace tarvek {

/// The run's break flag. A signal handler (or a child that ended by SIGINT) sets it;
/// `checkBreak`, made before every step that reads or writes a file or the console, acts on it.
/// A step is thus never cut in half.
class Interrupts {
 public:
  /// `flag` is set asynchronously by the platform's signal handlers.
  explicit Interrupts(volatile std::sig_atomic_t& flag) noexcept : flag_(&flag) {}

  /// Throws `BreakRequest` when a break is pending. Made before every file and console step,
  /// so it stays inline and costs one load when no break is pending.
  void checkBreak() const {
    if (pending()) [[unlikely]]
      raiseBreak();
  }
  /// Notes a break, to be acted on by the next check.
  void requestBreak() noexcept { *flag_ = 1; }
  bool pending() const noexcept { return *flag_ != 0; }

 private:
  [[noreturn]] static void raiseBreak();

  volatile std::sig_atomic_t* flag_;
};

}  // namespace tarvek
