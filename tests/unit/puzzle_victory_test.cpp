// The victory screen from a known generator state: every band cell's colours
// follow from the generator, then the message, one key and the wipe.
#include "tests/support/play_fixture.h"

namespace {

class Victory : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    for (int k = 1; k <= 20; ++k) puzzle.foundFlags[k] = 1;
    usePuzzleColour(4);
    console.randomState = startState;
    // Predicted bands: the upper cell of a column before the lower, two
    // draws each (foreground, then background); row 13 is painted twice.
    unsigned s = startState;
    for (int k = 1; k <= 13; ++k) {
      for (int c = 1; c <= 79; ++c) {
        for (int row : {k, 26 - k}) {
          s = nextGeneratorState(s);
          int foreground = bandColour(s);
          s = nextGeneratorState(s);
          int background = bandColour(s);
          bands[row][c] = Cell{static_cast<unsigned char>(mediumShade),
                               static_cast<unsigned char>(foreground),
                               static_cast<unsigned char>(background % 8)};
          draws += 2;
        }
      }
    }
    endState = s;
  }

  static constexpr unsigned startState = 0x2A5F31;
  Cell bands[26][81];
  unsigned endState = 0;
  int draws = 0;
};

constexpr std::string_view message = " CONGRADULATIONS! YOU HAVE COMPLETED THIS WORD SEARCH! ";

TEST_F(Victory, BandsFollowTheGeneratorAndTheMessageSitsMidScreen) {
  ASSERT_EQ(draws, 4108);
  player.then([this] {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 79; ++c) {
        if (r == 13 && c >= 12 && c <= 66) continue;
        ASSERT_EQ(cell(r, c), bands[r][c]) << r << "," << c;
      }
      EXPECT_EQ(cell(r, 80), normal(' ', 4)) << "column 80 stays as cleared, row " << r;
    }
    EXPECT_EQ(screenText(13, 12, 66), message);
    EXPECT_EQ(cell(13, 12), normal(' ', 7));
    EXPECT_EQ(cell(13, 66), normal(' ', 7));
    EXPECT_EQ(console.randomState, endState);
    EXPECT_EQ(console.printRow, 14);
    EXPECT_EQ(console.printColumn, 1);
  }, "q");
  showVictory();
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 79; ++c) ASSERT_EQ(cell(r, c), normal(' ', 7)) << r << "," << c;
  }
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
}

TEST_F(Victory, KeyTypedDuringTheBandsEndsTheWaitAtOnce) {
  player.typeAfterReads(5, "x");
  showVictory();
  for (int r = 1; r <= 25; ++r) ASSERT_TRUE(rowBlank(r, 1, 79)) << r;
  EXPECT_EQ(console.randomState, endState);
}

// F10 while the bands are painted: no message, no wait, no wipe; the screen
// is cleared in the random pair set last.
TEST_F(Victory, F10DuringTheBandsEndsTheRunInTheColoursThenInEffect) {
  player.typeAfterReads(40, f10Bytes);
  EXPECT_EQ(exitStatusOf([] { showVictory(); }), 0);
  // Count the draws made before the run ended.
  unsigned s = startState;
  int drawn = 0;
  while (s != console.randomState && drawn < 4108) s = nextGeneratorState(s), ++drawn;
  ASSERT_LT(drawn, 4108) << "the animation ran to its end";
  ASSERT_GT(drawn, 0);
  // The colours in effect were those of the last complete pair of draws.
  s = startState;
  int foreground = 0, background = 0;
  for (int i = 1; i <= drawn - drawn % 2; ++i) {
    s = nextGeneratorState(s);
    if (i % 2 == 1) foreground = bandColour(s);
    if (i % 2 == 0) background = bandColour(s);
  }
  Cell blank{' ', static_cast<unsigned char>(foreground), static_cast<unsigned char>(background % 8)};
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(cell(r, c), blank) << r << "," << c;
  }
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
}

}  // namespace
