/*
 * One test raises the break signals in its own process: SIGINT and SIGTERM must set the shared
 * flag, while a SIGHUP ignored beforehand must stay so.
 */
#include "platform/posix_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tarvek {
namespace {

TEST(PosixSignals, BreakSignalsSetTheFlagAndAnIgnoredOneStaysIgnored) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction saved[4]{};
  for (int i = 0; i < 4; ++i) sigaction(signals[i], nullptr, &saved[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, nullptr);

  installBreakHandlers();
  volatile std::sig_atomic_t& flag = breakSignalFlag();
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    flag = 0;
    std::raise(signalNumber);
    EXPECT_EQ(flag, 1) << "signal " << signalNumber;
  }
  struct sigaction hangup {};
  sigaction(SIGHUP, nullptr, &hangup);
  EXPECT_EQ(hangup.sa_handler, SIG_IGN);
  // Would end the process were it not ignored.
  std::raise(SIGPIPE);

  // Handlers and flag belong to the whole process, so both are put back for the tests that follow.
  flag = 0;
  for (int i = 0; i < 4; ++i) sigaction(signals[i], &saved[i], nullptr);
}

}  // namespace
}  // namespace tarvek
