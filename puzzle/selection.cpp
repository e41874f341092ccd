// The selection cursor: the player moves an underline over the grid with the
// digit keys and presses Enter on a word's first letter, then on its last.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

struct Move {
  std::string_view key;
  int rowChange;
  int columnChange;
};

// Tested in this order, each on its own; keys count by the character they
// give, so the keypad with number lock off moves nothing.
constexpr Move movementTable[] = {
    {"6", 0, +2},  {"4", 0, -2},  {"8", -1, 0},  {"2", +1, 0},
    {"7", -1, -2}, {"9", -1, +2}, {"1", +1, -2}, {"3", +1, +2},
};

constexpr std::string_view enterKey = "\r";

// Letters stand in every other column, 1 to 39.
constexpr int lastLetterColumn = 2 * gridRowLength - 1;

// Past the bottom or the right edge wraps to row or column 1; past the top
// or the left edge stays on row or column 1.
void moveCursor() {
  int& row = puzzle.cursorRow;
  int& column = puzzle.cursorColumn;
  if (row > gridRowCount || row < 1) row = 1;
  if (column > lastLetterColumn || column < 1) column = 1;
}

// Moves the cursor for each key until Enter is pressed.
void keyLoop() {
  for (;;) {
    setCursor(puzzle.cursorRow, puzzle.cursorColumn, 1);
    waitForKey();
    if (puzzle.keyBuffer == enterKey) return;
    for (const Move& move : movementTable) {
      if (puzzle.keyBuffer == move.key) {
        puzzle.cursorRow += move.rowChange;
        puzzle.cursorColumn += move.columnChange;
        moveCursor();
      }
    }
  }
}

void markFirstLetter() {
  setCursor(puzzle.cursorRow, puzzle.cursorColumn);
  setColour(0, puzzleColourNumber());
  printText("1", true);  // the line end goes at most to row 20: no scrolling
  setColour(puzzleColourNumber(), 0);
}

}  // namespace

Selection readSelection() {
  puzzle.cursorRow = 1;
  puzzle.cursorColumn = 1;
  keyLoop();
  markFirstLetter();
  const int firstRow = puzzle.cursorRow;
  const int firstColumn = puzzle.cursorColumn;
  keyLoop();
  return Selection{firstRow, firstColumn, puzzle.cursorRow, puzzle.cursorColumn};
}
