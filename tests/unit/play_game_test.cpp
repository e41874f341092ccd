// Whole games from the colour choice to the end of the run, played by a
// scripted player who looks at the screen between selections.

#include "game/screens.h"
#include "tests/support/play_fixture.h"

namespace {

using PlayGame = PlayTest;

constexpr int colour = 11;  // shows as 3 behind highlighted letters

void expectWordShown(int k, bool found) {
  const Highlight& h = highlightCells[k];
  for (int i = 0; i < h.length; ++i) {
    const HighlightCell& c = h.cells[i];
    Cell expected = found ? reversed(c.letter, colour)
                          : normal(static_cast<char>(c.letter - 'A' + 'a'), colour);
    EXPECT_EQ(cell(c.row, c.column), expected) << "word " << k << " letter " << i;
  }
  Cell listed = cell(k, 41);
  EXPECT_EQ(listed, found ? reversed(puzzle.wordList[k][0], colour)
                          : normal(puzzle.wordList[k][0], colour)) << "list row " << k;
}

void expectMissShown(int markerRow, int markerColumn) {
  EXPECT_EQ(screenText(24, 15, 63), "YOU HAVE MADE AN ERROR... PRESS ANY KEY TO GO ON.");
  EXPECT_EQ(cell(24, 15), normal('Y', colour));
  EXPECT_EQ(cell(markerRow, markerColumn), reversed('1', colour));
}

// A fresh selection after a redraw: marker gone, error line blank, cursor
// back on the top-left letter.
void expectFreshSelection() {
  EXPECT_TRUE(rowBlank(24, 15, 66));
  EXPECT_EQ(console.printRow, 1);
  EXPECT_EQ(console.printColumn, 1);
  for (int r = 1; r <= 19; ++r) {
    for (int c = 1; c <= 39; c += 2) ASSERT_NE(cell(r, c).code, '1') << r << "," << c;
  }
}

TEST_F(PlayGame, FindEveryWordWithMissesOnTheWayToTheEnd) {
  const AnswerEntry* a = answerTable;
  player.type("11\r");
  player.then([] {
    for (int k = 1; k <= 20; ++k) expectWordShown(k, false);
    EXPECT_EQ(screenText(21, 1, 10), "(F10=EXIT)");
    expectFreshSelection();
  }, reversedSelectionKeys(a[1]));
  player.then([] { expectMissShown(11, 13); }, "k");
  player.then([] {
    expectFreshSelection();
    EXPECT_EQ(cell(11, 13), normal(puzzle.gridLetters[11][7], colour));
    expectWordShown(1, false);
  }, selectionKeys(a[1]));
  player.then([] {
    expectWordShown(1, true);
    expectFreshSelection();
    EXPECT_EQ(cell(11, 27), normal(puzzle.gridLetters[11][14], colour));  // next to the word
  }, selectionKeys(a[21]));                                        // the palindrome from its end
  player.then([] { expectWordShown(18, true); }, selectionKeys(a[18]));
  player.then([] { expectMissShown(17, 1); }, "k");
  player.then(selectionKeys(a[1]));  // found already
  player.then([] { expectMissShown(11, 25); }, "k");
  player.then(movesBetween(1, 1, 6, 9) + "\r\r");  // Enter twice on one cell
  player.then([] { expectMissShown(6, 9); }, "k");
  std::string rest;
  for (int k = 20; k >= 3; --k) {
    if (k != 18) rest += selectionKeys(a[k]);
  }
  player.then(rest);
  player.then([] {
    for (int k = 3; k <= 20; ++k) expectWordShown(k, true);
    expectWordShown(2, false);
  }, selectionKeys(a[2]));
  player.then([] {
    // Straight from the last match to the bands: no grid is drawn again.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 79; ++c) {
        if (r == 13 && c >= 12 && c <= 66) continue;
        ASSERT_EQ(cell(r, c).code, static_cast<unsigned char>(mediumShade)) << r << "," << c;
      }
      EXPECT_EQ(cell(r, 80), normal(' ', colour)) << r;
    }
    EXPECT_EQ(screenText(13, 12, 66), " CONGRADULATIONS! YOU HAVE COMPLETED THIS WORD SEARCH! ");
    EXPECT_EQ(cell(13, 20), normal('U', 7));
  }, "v");

  int status = exitStatusOf([] {
    chooseColour();
    playPuzzle();
    showVictory();
    exitHandler();
  });
  EXPECT_EQ(status, 0);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(puzzle.foundFlags[k], 1);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(cell(r, c), normal(' ', 7)) << r << "," << c;
  }
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
}

// Keys typed while the screen is drawn wait their turn: each pass takes the
// next keys, the miss message takes one, nothing is lost or doubled.
TEST_F(PlayGame, KeysTypedAheadAreTakenOnePassAtATime) {
  for (int k = 1; k <= 20; ++k) puzzle.foundFlags[k] = 1;
  puzzle.foundFlags[5] = puzzle.foundFlags[16] = 0;
  usePuzzleColour(colour);
  player.typeAfterReads(1, "\r\r" "m" + selectionKeys(answerTable[16]));
  player.typeAfterReads(3, selectionKeys(answerTable[16]) + "m" + selectionKeys(answerTable[5]));
  playPuzzle();
  EXPECT_EQ(puzzle.foundFlags[5], 1);
  EXPECT_EQ(puzzle.foundFlags[16], 1);
  EXPECT_TRUE(rowBlank(24, 15, 66));
  // Two misses were shown: Enter twice on (1, 1), then word 16 again.
  size_t first = player.output.find("YOU HAVE MADE AN ERROR");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(player.output.find("YOU HAVE MADE AN ERROR", first + 1), std::string::npos);
}

// The match that finds the last word ends the play at once: the puzzle
// screen is not drawn again, so the first-letter marker still stands and the
// word is not yet shown highlighted when the victory screen takes over.
TEST_F(PlayGame, LastMatchEndsThePlayWithoutDrawingAgain) {
  for (int k = 1; k <= 20; ++k) puzzle.foundFlags[k] = 1;
  puzzle.foundFlags[7] = 0;
  usePuzzleColour(colour);
  const AnswerEntry& last = answerTable[7];
  player.type(selectionKeys(last));
  playPuzzle();
  EXPECT_EQ(puzzle.foundFlags[7], 1);
  EXPECT_EQ(cell(last.firstRow, last.firstColumn), reversed('1', colour));
  const char lastLetter = puzzle.gridLetters[last.lastRow][(last.lastColumn + 1) / 2];
  EXPECT_EQ(cell(last.lastRow, last.lastColumn), normal(lastLetter, colour));
  EXPECT_EQ(cell(7, 41), normal(puzzle.wordList[7][0], colour));
  expectWordShown(2, true);
  EXPECT_EQ(console.currentForeground, colour);
  EXPECT_EQ(console.currentBackground, 0);
}

}  // namespace
