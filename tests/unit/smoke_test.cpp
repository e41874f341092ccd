/*
 * Checks that startConsole leaves console.device pointing at the caller's own device.
 */
#include <gtest/gtest.h>

#include "console/console_state.h"
#include "console/memory_device.h"

TEST(Smoke, ConsoleStartsOnMemoryDevice) {
  MemoryDevice device;
  startConsole(device);
  EXPECT_EQ(console.device, &device);
}
