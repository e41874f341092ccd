// Readers of the console's screen model, 1-based like the game.
#pragma once

#include <string>
#include <string_view>

#include "console/cell.h"
#include "console/console_state.h"

inline const Cell& cell(int row, int column) { return console.screen[row - 1][column - 1]; }

// The character codes of columns fromColumn..toColumn of a row.
inline std::string screenText(int row, int fromColumn, int toColumn) {
  std::string text;
  for (int c = fromColumn; c <= toColumn; ++c) text += static_cast<char>(cell(row, c).code);
  return text;
}

// The 80 character codes of a row.
inline std::string rowText(int row) { return screenText(row, 1, 80); }

inline bool rowBlank(int row, int fromColumn, int toColumn) {
  return screenText(row, fromColumn, toColumn).find_first_not_of(' ') == std::string::npos;
}

// A row of 80 blanks with text from column on.
inline std::string padded(std::string_view text, int column = 1) {
  std::string row(80, ' ');
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}
