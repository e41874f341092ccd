// Shared by the tests of the introductory screens: the console fixture and
// a check that the whole screen was cleared.
#pragma once

#include "tests/unit/console_fixture.h"

namespace intro {

// Far beyond any read count: the bytes arrive when the program next waits
// for a key with nothing queued.
constexpr int whenIdle = 1'000'000;

class ScreenTest : public ConsoleTest {
 protected:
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
};

}  // namespace intro
