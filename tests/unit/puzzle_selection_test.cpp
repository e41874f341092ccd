// Choosing a word by its two end letters: the movement keys, the wrap of
// the cursor at the grid's edges and the first-letter marker.
#include "tests/support/play_fixture.h"

namespace {

class Selecting : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    usePuzzleColour(6);
  }
};

struct MoveCase {
  int row, column;
  std::string key;
  int toRow, toColumn;
};

// Start cell, key, where the cursor ends. Down or right off the grid wraps to
// row or column 1; up or left off it stays on row or column 1; the two are
// corrected separately.
const MoveCase moveCases[] = {
    {5, 9, "6", 5, 11},   {5, 9, "4", 5, 7},     {5, 9, "8", 4, 9},    {5, 9, "2", 6, 9},
    {5, 9, "7", 4, 7},    {5, 9, "9", 4, 11},    {5, 9, "1", 6, 7},    {5, 9, "3", 6, 11},
    {19, 7, "2", 1, 7},   {1, 7, "8", 1, 7},     {4, 39, "6", 4, 1},   {4, 1, "4", 4, 1},
    {1, 7, "9", 1, 9},    {1, 39, "9", 1, 1},    {6, 39, "9", 5, 1},   {1, 7, "7", 1, 5},
    {6, 1, "7", 5, 1},    {1, 1, "7", 1, 1},     {19, 7, "1", 1, 5},   {6, 1, "1", 7, 1},
    {19, 1, "1", 1, 1},   {19, 7, "3", 1, 9},    {6, 39, "3", 7, 1},   {19, 39, "3", 1, 1},
    {5, 9, "5", 5, 9},    {5, 9, "a", 5, 9},     {5, 9, " ", 5, 9},    {5, 9, "0", 5, 9},
    {5, 9, upArrow, 5, 9},          {5, 9, "\x1b[B", 5, 9},
};

TEST_F(Selecting, MovementKeysMoveAndWrapTheCursor) {
  for (const MoveCase& m : moveCases) {
    SCOPED_TRACE(testing::Message() << "(" << m.row << "," << m.column << ") key " << m.key);
    player.type(movesBetween(1, 1, m.row, m.column) + m.key + "\r\r");
    EXPECT_EQ(readSelection(), (Selection{m.toRow, m.toColumn, m.toRow, m.toColumn}));
  }
}

// After the first Enter the cursor moves on from the marked cell; the marker
// stays put in reversed colours, the colours go back to normal.
TEST_F(Selecting, FirstEnterMarksTheLetterAndTheSecondEndsTheSelection) {
  drawPuzzleScreen();
  player.then([] {
    EXPECT_EQ(cell(3, 5), reversed('1', 6));
    EXPECT_TRUE(console.cursorVisible);
    EXPECT_EQ(console.printRow, 3);
    EXPECT_EQ(console.printColumn, 5);
  }, "3\r");
  player.type("2266\r");
  EXPECT_EQ(readSelection(), (Selection{3, 5, 4, 7}));
  EXPECT_EQ(cell(3, 5), reversed('1', 6));
  EXPECT_EQ(cell(4, 7), normal(puzzle.gridLetters[4][4], 6));
  EXPECT_EQ(console.currentForeground, 6);
  EXPECT_EQ(console.currentBackground, 0);
  EXPECT_EQ(console.printRow, 4);
  EXPECT_EQ(console.printColumn, 7);
  EXPECT_TRUE(console.cursorVisible);
}

// Each selection starts again at the top-left letter.
TEST_F(Selecting, EverySelectionStartsAtTheTopLeftLetter) {
  player.type("2266\r\r");
  EXPECT_EQ(readSelection(), (Selection{3, 5, 3, 5}));
  player.type("\r\r");
  EXPECT_EQ(readSelection(), (Selection{1, 1, 1, 1}));
}

TEST_F(Selecting, F10WhileSelectingEndsTheRunWithTheScreenCleared) {
  usePuzzleColour(12);
  drawPuzzleScreen();
  player.type("22\r6");
  player.then(f10Bytes);
  EXPECT_EQ(exitStatusOf([] { readSelection(); }), 0);
  // Cleared in the colours in effect (12 on 0), then 7 on 0.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(cell(r, c), normal(' ', 12)) << r << "," << c;
  }
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
}

}  // namespace
