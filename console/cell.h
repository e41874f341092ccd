// One character cell of the screen model, and the model's size.
#pragma once

struct Cell {
  unsigned char code = ' ';        // PC character code
  unsigned char foreground = 7;    // 0..15
  unsigned char background = 0;    // 0..7 (already taken modulo 8)

  friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr int modelRows = 25;
constexpr int modelColumns = 80;

using ScreenModel = Cell[modelRows][modelColumns];
