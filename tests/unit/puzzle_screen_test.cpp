// The puzzle screen as drawn over what is already there.
#include "tests/support/play_fixture.h"

namespace {

class PuzzleScreen : public PlayTest {
 protected:
  // Expected picture of the layout for the current flags and colour.
  void expectLayout(int colour) {
    Cell grid[20][40];
    for (int r = 1; r <= 19; ++r) {
      for (int c = 1; c <= 39; ++c) {
        grid[r][c] = normal(c % 2 == 1 ? puzzle.gridLetters[r][(c + 1) / 2] : ' ', colour);
      }
    }
    for (int k = 1; k <= 20; ++k) {
      if (puzzle.foundFlags[k] != 1) continue;
      for (int i = 0; i < highlightCells[k].length; ++i) {
        const HighlightCell& h = highlightCells[k].cells[i];
        grid[h.row][h.column] = reversed(h.letter, colour);
      }
    }
    for (int r = 1; r <= 19; ++r) {
      for (int c = 1; c <= 39; ++c) EXPECT_EQ(cell(r, c), grid[r][c]) << "grid " << r << "," << c;
    }
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(cell(r, 40), normal(lightShade, colour)) << r;
    for (int c = 1; c <= 40; ++c) EXPECT_EQ(cell(20, c), normal(lightShade, colour)) << c;
    EXPECT_EQ(screenText(21, 1, 10), "(F10=EXIT)");
    EXPECT_EQ(cell(21, 1), normal('(', colour));
    for (int k = 1; k <= 20; ++k) {
      std::string_view word = puzzle.wordList[k];
      EXPECT_EQ(screenText(k, 41, 40 + static_cast<int>(word.size())), word);
      Cell first = cell(k, 41);
      EXPECT_EQ(first, puzzle.foundFlags[k] ? reversed(word[0], colour) : normal(word[0], colour))
          << k;
    }
  }
};

TEST_F(PuzzleScreen, NothingFoundDrawsTheLowerCaseGridFrameHintAndList) {
  usePuzzleColour(3);
  clearScreen();
  drawPuzzleScreen();
  expectLayout(3);
  EXPECT_EQ(console.currentForeground, 3);
  EXPECT_EQ(console.currentBackground, 0);
  // The hint's line end leaves the cursor at the start of row 22 before the list.
  EXPECT_TRUE(rowBlank(22, 1, 80));
}

// Found words: upper case in reversed colours in the grid and in the list,
// a bright colour showing as its dark counterpart behind the letters.
TEST_F(PuzzleScreen, FoundWordsAreHighlightedInGridAndList) {
  for (float colour : {3.0f, 12.0f, 14.5f}) {
    SCOPED_TRACE(colour);
    startConsole(player);
    initWordList();
    puzzle.foundFlags[2] = puzzle.foundFlags[9] = puzzle.foundFlags[18] = 1;
    usePuzzleColour(colour);
    int used = puzzleColourNumber();
    clearScreen();
    drawPuzzleScreen();
    for (int k : {2, 9, 18}) {
      const Highlight& h = highlightCells[k];
      for (int i = 0; i < h.length; ++i) {
        EXPECT_EQ(cell(h.cells[i].row, h.cells[i].column), reversed(h.cells[i].letter, used)) << k;
      }
      for (int c = 41; c < 41 + h.length; ++c) EXPECT_EQ(cell(k, c).background, used % 8);
    }
    EXPECT_EQ(cell(1, 41), normal('T', used));  // word 1 not found
    expectLayout(used);
    EXPECT_EQ(console.currentForeground, used);
    EXPECT_EQ(console.currentBackground, 0);
  }
}

// Drawing again prints over the old picture: a first-letter marker goes,
// and cells outside the layout keep whatever they showed.
TEST_F(PuzzleScreen, RedrawCoversTheLayoutAndLeavesEverythingElse) {
  usePuzzleColour(5);
  clearScreen();
  drawPuzzleScreen();
  setColour(0, 5);
  setCursor(7, 13);
  printText("1", false);
  setCursor(21, 11);
  printText("@", false);
  setCursor(3, 46);
  printText("#", false);  // right of "HORSE"
  setCursor(25, 80);
  printText("$", false);
  setColour(5, 0);
  drawPuzzleScreen();
  expectLayout(5);
  EXPECT_EQ(cell(21, 11).code, '@');
  EXPECT_EQ(cell(3, 46).code, '#');
  EXPECT_EQ(cell(25, 80).code, '$');
}

}  // namespace
