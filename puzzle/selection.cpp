// The selection cursor: the player moves an underline over the grid with the
// digit keys and presses Enter on a word's first letter, then on its last.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

int cursorRow, cursorColumn;
int firstRow, firstColumn, lastRow, lastColumn;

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

// Moves the cursor for each key until Enter is pressed.
void keyLoop() {
  for (;;) {
    setCursor(cursorRow, cursorColumn, 1);
    keyBuffer = "";
    while (keyBuffer.empty()) keyBuffer = pollKey();
    if (keyBuffer == enterKey) return;
    for (const Move& move : movementTable) {
      if (keyBuffer == move.key) {
        cursorRow += move.rowChange;
        cursorColumn += move.columnChange;
        wrapSelectionCursor();
      }
    }
  }
}

void markFirstLetter() {
  setCursor(cursorRow, cursorColumn);
  setColour(0, puzzleColourNumber());
  printText("1", true);  // the line end goes at most to row 20: no scrolling
  firstRow = cursorRow;
  firstColumn = cursorColumn;
  setColour(puzzleColourNumber(), 0);
}

}  // namespace

void readSelection() {
  cursorRow = 1;
  cursorColumn = 1;
  keyLoop();
  markFirstLetter();
  keyLoop();
  lastRow = cursorRow;
  lastColumn = cursorColumn;
}

// Past the bottom or the right edge wraps to row or column 1; past the top
// or the left edge stays on row or column 1.
void wrapSelectionCursor() {
  if (cursorRow > gridRowCount || cursorRow < 1) cursorRow = 1;
  if (cursorColumn > lastLetterColumn || cursorColumn < 1) cursorColumn = 1;
}
