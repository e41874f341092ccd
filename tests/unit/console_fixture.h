// A console on a fresh in-memory device for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_state.h"
#include "tests/support/key_bytes.h"
#include "tests/support/memory_device.h"
#include "tests/support/screen_reader.h"

// SetUp restarts the one global console on the test's own device, so state doesn't carry over;
// table tests call startConsole(device) again to get the same between cases.
class ConsoleTest : public ::testing::Test {
 protected:
  MemoryDevice device;

  void SetUp() override { startConsole(device); }

  static void expectCursor(int row, int column) {
    EXPECT_EQ(console.printRow, row);
    EXPECT_EQ(console.printColumn, column);
  }
};
