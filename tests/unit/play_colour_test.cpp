// The colour choice: the chart, the prompt, and the typed number judged as
// typed before it is rounded.
#include "game/screens.h"
#include "tests/support/play_fixture.h"

namespace {

using ColourChoice = PlayTest;

struct ColourCase {
  std::string line;  // typed, without the Enter
  float stored;      // puzzleColour afterwards
  int used;          // the colour set on return
};

const ColourCase colourCases[] = {
    {"7", 7, 7},       {"15", 15, 15},     {"8", 8, 8},       {"1", 1, 1},
    {"0", 7, 7},       {"16", 7, 7},       {"-3", 7, 7},      {"", 7, 7},
    {"0.6", 7, 7},     {"15.3", 7, 7},     {"1.5", 1.5f, 2},  {"2.5", 2.5f, 2},
    {"7.5", 7.5f, 8},  {"14.5", 14.5f, 14}, {"1.2", 1.2f, 1}, {" 1 5 ", 15, 15},
};

TEST_F(ColourChoice, TypedLineGivesThePuzzleColour) {
  for (const ColourCase& c : colourCases) {
    SCOPED_TRACE("typed \"" + c.line + "\"");
    startConsole(player);
    puzzle.puzzleColour = -1;
    player.type(c.line + "\r");
    chooseColour();
    EXPECT_EQ(puzzle.puzzleColour, c.stored);
    EXPECT_EQ(console.currentForeground, c.used);
    EXPECT_EQ(console.currentBackground, 0);
    // The screen is left cleared, in 7 on 0.
    for (int r = 1; r <= 25; ++r) ASSERT_TRUE(rowBlank(r, 1, 80)) << r;
    EXPECT_EQ(cell(5, 1), normal(' ', 7));
  }
}

// The chart's numbers stand five to a row, each in its own colour, and the
// prompt on row 5 with typing right after its colon.
TEST_F(ColourChoice, ChartAndPromptBeforeTheTyping) {
  player.then([] {
    for (int i = 1; i <= 15; ++i) {
      int row = 1 + (i - 1) / 5, column = 1 + 14 * ((i - 1) % 5);
      std::string number = " " + std::to_string(i);
      EXPECT_EQ(screenText(row, column, column + static_cast<int>(number.size()) - 1), number);
      EXPECT_EQ(cell(row, column + 1).foreground, i) << i;
    }
    EXPECT_TRUE(rowBlank(4, 1, 80));
    EXPECT_EQ(screenText(5, 1, 44), "PLEASE TYPE THE BACKGROUND COLOR YOU PREFER:");
    EXPECT_EQ(cell(5, 1), normal('P', 7));
  }, "12");
  player.then([] { EXPECT_EQ(screenText(5, 45, 46), "12"); }, "\r");
  chooseColour();
  EXPECT_EQ(puzzle.puzzleColour, 12);
}

// Each bad line moves the prompt three rows down; the seventh scrolls the
// chart off the top. The number finally accepted is judged as usual.
TEST_F(ColourChoice, BadLinesAskAgainAndTheSeventhScrollsTheChart) {
  for (int bad = 1; bad <= 7; ++bad) {
    player.then([bad] {
      if (bad == 1) return;
      int row = 5 + 3 * (bad - 1);  // the prompt's row
      SCOPED_TRACE(bad);
      EXPECT_EQ(screenText(row - 1, 1, 15), "Redo from start");
      EXPECT_EQ(screenText(row, 1, 44), "PLEASE TYPE THE BACKGROUND COLOR YOU PREFER:");
      EXPECT_EQ(screenText(1, 1, 3), " 1 ");
    }, "abc\r");
  }
  player.then([] {
    // Rows 1 and 2 of the chart are gone; 11 to 15 are on top.
    EXPECT_EQ(screenText(1, 1, 3), " 11");
    EXPECT_EQ(cell(1, 2).foreground, 11);
    EXPECT_EQ(screenText(23, 1, 15), "Redo from start");
    EXPECT_EQ(screenText(24, 1, 44), "PLEASE TYPE THE BACKGROUND COLOR YOU PREFER:");
  }, "20\r");
  chooseColour();
  EXPECT_EQ(puzzle.puzzleColour, 7);
}

// F10 while typing waits for a whole number; the run then ends before the
// colour is taken.
TEST_F(ColourChoice, F10WhileTypingEndsTheRunOnceTheNumberIsIn) {
  puzzle.puzzleColour = -1;
  player.type("1");
  player.then(f10Bytes + "2\r");
  EXPECT_EQ(exitStatusOf([] { chooseColour(); }), 0);
  EXPECT_EQ(puzzle.puzzleColour, -1);
  for (int r = 1; r <= 25; ++r) EXPECT_TRUE(rowBlank(r, 1, 80)) << r;
  EXPECT_EQ(console.currentForeground, 7);
}

}  // namespace
