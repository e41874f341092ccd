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

// A cell that shows no character: only its background is seen.
inline bool isBlank(unsigned char code) { return code == ' ' || code == 0; }

// A blank of a background (its foreground never shows).
inline Cell blankCell(int background) {
  return Cell{' ', 7, static_cast<unsigned char>(background)};
}
