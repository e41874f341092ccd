// One character cell of the screen model, and the model.
#pragma once

#include "console/screen_size.h"

struct Cell {
  unsigned char code = ' ';        // PC character code
  unsigned char foreground = 7;    // 0..15
  unsigned char background = 0;    // 0..7 (already taken modulo 8)

  friend bool operator==(const Cell&, const Cell&) = default;
};

using ScreenModel = Cell[screenRows][screenColumns];
