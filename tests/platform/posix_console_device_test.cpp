/*
 * The tests give the console device a real terminal on descriptor 0 by way of a pseudo-terminal,
 * and type keys by writing to its master side. They check that one key without a line end is
 * enough, that earlier typing can be thrown away, and that the terminal settings survive the wait.
 */
#include "platform/posix_console_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace tarvek {
namespace {

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Standard input becomes the far side of a pseudo-terminal for the test's duration.
class PosixConsoleDeviceKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    savedInput = dup(0);
    ASSERT_GE(savedInput, 0);
    ASSERT_EQ(dup2(slave, 0), 0);
  }
  void TearDown() override {
    // Descriptor 0 gets its old input back before the saved copy is closed, or later tests would
    // read from a dead terminal.
    dup2(savedInput, 0);
    close(savedInput);
    close(slave);
    close(master);
  }

  void type(std::string_view keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  bool inputWaiting(int timeoutMs) {
    pollfd input{0, POLLIN, 0};
    return poll(&input, 1, timeoutMs) > 0;
  }

  int master = -1;
  int slave = -1;
  int savedInput = -1;
};

TEST_F(PosixConsoleDeviceKeyTest, OneKeyEndsTheWaitAndTheTerminalIsLeftAsItWas) {
  termios before{};
  ASSERT_EQ(tcgetattr(0, &before), 0);
  PosixConsoleDevice device;
  EXPECT_TRUE(device.inputIsTerminal());

  type("x");  // no line end: a single key must do
  device.waitForKey();

  termios after{};
  ASSERT_EQ(tcgetattr(0, &after), 0);
  EXPECT_TRUE(sameSettings(before, after));
}

TEST_F(PosixConsoleDeviceKeyTest, DiscardedKeysAreNotTakenAsTheKeyPress) {
  PosixConsoleDevice device;
  // The line end matters: in line mode the terminal reports input as waiting only once a line is
  // complete.
  type("abc\n");
  ASSERT_TRUE(inputWaiting(5000));
  device.discardTypedInput();
  EXPECT_FALSE(inputWaiting(50));

  type("k");
  device.waitForKey();
  EXPECT_FALSE(inputWaiting(50));
}

}  // namespace
}  // namespace tarvek
