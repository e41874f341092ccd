// The puzzle screen: the letter grid, the found words highlighted in it, the
// L-shaped frame, the exit hint and the word list. Printed over whatever is
// on the screen; nothing is cleared.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

// The frame stands right of the grid's last letter and under its last row;
// the hint goes under the frame, the word list right of it, word k on row k.
constexpr int frameColumn = 2 * gridRowLength;
constexpr int frameRow = gridRowCount + 1;
constexpr int hintRow = frameRow + 1;
constexpr int wordListColumn = frameColumn + 1;

void printLetter(char letter, bool lineEnd) { printText(std::string_view(&letter, 1), lineEnd); }

void drawGrid() {
  for (int r = 1; r <= gridRowCount; ++r) {
    setCursor(r, 1);
    for (int p = 1; p < gridRowLength; ++p) {
      printLetter(puzzle.gridLetters[r][p], false);
      printText(" ", false);
    }
    printLetter(puzzle.gridLetters[r][gridRowLength], false);
  }
}

void drawFoundWords() {
  for (int k = 1; k <= wordCount; ++k) {
    if (puzzle.foundFlags[k] != 1) continue;
    setColour(0, puzzleColourNumber());
    const Highlight& word = highlightCells[k];
    // Each letter is placed by its own cursor move, so the line end after it
    // only moves the cursor down a row (never below the frame: nothing scrolls).
    for (int i = 0; i < word.length; ++i) {
      setCursor(word.cells[i].row, word.cells[i].column);
      printLetter(word.cells[i].letter, true);
    }
    setColour(puzzleColourNumber(), 0);
  }
}

void drawFrame() {
  for (int r = 1; r < frameRow; ++r) {
    setCursor(r, frameColumn);
    printLetter(lightShade, false);
  }
  for (int c = 1; c <= frameColumn; ++c) {
    setCursor(frameRow, c);
    printLetter(lightShade, false);
  }
}

void drawWordList() {
  for (int k = 1; k <= wordCount; ++k) {
    setCursor(k, wordListColumn);
    printText(puzzle.wordList[k], false);
  }
  // Found words again, reversed; the colour stays reversed between them.
  for (int k = 1; k <= wordCount; ++k) {
    if (puzzle.foundFlags[k] != 1) continue;
    setCursor(k, wordListColumn);
    setColour(0, puzzleColourNumber());
    printText(puzzle.wordList[k], false);
  }
}

}  // namespace

void drawPuzzleScreen() {
  drawGrid();
  drawFoundWords();
  drawFrame();
  setCursor(hintRow, 1);
  printText("(F10=EXIT)", true);
  drawWordList();
  setColour(puzzleColourNumber(), 0);
}
