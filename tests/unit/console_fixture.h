// A console on a fresh in-memory device for every test, and readers for the
// screen model.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/console_state.h"
#include "tests/support/key_bytes.h"
#include "tests/support/memory_device.h"

class ConsoleTest : public ::testing::Test {
 protected:
  MemoryDevice device;

  void SetUp() override { startConsole(device); }

  static const Cell& cellAt(int row, int column) {
    return console.screen[row - 1][column - 1];
  }

  // The 80 character codes of a row.
  static std::string rowText(int row) {
    std::string text;
    for (const Cell& cell : console.screen[row - 1]) text += static_cast<char>(cell.code);
    return text;
  }

  // text at column 1, the rest of the row blank.
  static std::string padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
  }

  static void expectCursor(int row, int column) {
    EXPECT_EQ(console.printRow, row);
    EXPECT_EQ(console.printColumn, column);
  }
};
