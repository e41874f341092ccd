// The puzzle screen: the letter grid, the found words highlighted in it, the
// L-shaped frame, the exit hint and the word list. Printed over whatever is
// on the screen; nothing is cleared.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

void printLetter(char letter, bool lineEnd) { printText(std::string_view(&letter, 1), lineEnd); }

void drawGrid() {
  for (int r = 1; r <= gridRowCount; ++r) {
    setCursor(r, 1);
    for (int p = 1; p < gridRowLength; ++p) {
      printLetter(gridLetters[r][p], false);
      printText(" ", false);
    }
    printLetter(gridLetters[r][gridRowLength], false);
  }
}

void drawFrame() {
  for (int r = 1; r <= 19; ++r) {
    setCursor(r, 40);
    printLetter(lightShade, false);
  }
  for (int c = 1; c <= 40; ++c) {
    setCursor(20, c);
    printLetter(lightShade, false);
  }
}

void drawWordList() {
  for (int k = 1; k <= wordCount; ++k) {
    setCursor(k, 41);
    printText(wordList[k], false);
  }
  // Found words again, reversed; the colour stays reversed between them.
  for (int k = 1; k <= wordCount; ++k) {
    if (foundFlags[k] != 1) continue;
    setCursor(k, 41);
    setColour(0, puzzleColourNumber());
    printText(wordList[k], false);
  }
}

}  // namespace

void drawPuzzleScreen() {
  drawGrid();
  drawFoundWords();
  drawFrame();
  setCursor(21, 1);
  printText("(F10=EXIT)", true);
  drawWordList();
  setColour(puzzleColourNumber(), 0);
}

void drawFoundWords() {
  for (int k = 1; k <= puzzleWords; ++k) {
    if (foundFlags[k] != 1) continue;
    setColour(0, puzzleColourNumber());
    const Highlight& word = highlightCells[k];
    // Each letter is placed by its own cursor move, so the line end after it
    // only moves the cursor down a row (never below row 20: nothing scrolls).
    for (int i = 0; i < word.length; ++i) {
      setCursor(word.cells[i].row, word.cells[i].column);
      printLetter(word.cells[i].letter, true);
    }
    setColour(puzzleColourNumber(), 0);
  }
}
