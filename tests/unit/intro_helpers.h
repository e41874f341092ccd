// Shared by the tests of the introductory screens: a console on a memory
// device, and ways to read rows and colours back from its screen model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console_state.h"
#include "tests/support/key_bytes.h"
#include "tests/support/memory_device.h"

namespace intro {

// Far beyond any read count: the bytes arrive when the program next waits
// for a key with nothing queued.
constexpr int whenIdle = 1'000'000;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { startConsole(device); }

  const Cell& cell(int row, int column) const { return console.screen[row - 1][column - 1]; }

  // The characters of one row, 80 of them.
  std::string rowText(int row) const {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(cell(row, c).code);
    return text;
  }

  static std::string padded(std::string_view text, int column = 1) {
    std::string row(80, ' ');
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
  }

  // True when every cell is a blank on black, in 7 unless anyForeground.
  bool screenBlank(bool anyForeground = false) const {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const Cell& k = cell(r, c);
        if (k.code != ' ' || k.background != 0) return false;
        if (!anyForeground && k.foreground != 7) return false;
      }
    }
    return true;
  }

  MemoryDevice device;
};

}  // namespace intro
