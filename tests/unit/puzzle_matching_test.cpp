// Deciding a selection by its two end cells alone, and the miss message.
#include "tests/support/play_fixture.h"

namespace {

class Matching : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    usePuzzleColour(10);
  }
  static bool select(int fr, int fc, int lr, int lc) {
    return matchSelection(Selection{fr, fc, lr, lc});
  }
};

TEST_F(Matching, EachWordMatchesOnceFromItsFirstLetterOnly) {
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    const AnswerEntry& e = answerTable[k];
    if (k != 18) {
      EXPECT_FALSE(select(e.lastRow, e.lastColumn, e.firstRow, e.firstColumn));
    }
    EXPECT_EQ(puzzle.foundFlags[k], 0);
    EXPECT_FALSE(checkCompletion());
    setColour(0, 10);
    EXPECT_TRUE(select(e.firstRow, e.firstColumn, e.lastRow, e.lastColumn));
    EXPECT_EQ(puzzle.foundFlags[k], 1);
    EXPECT_EQ(console.currentForeground, 10);
    EXPECT_EQ(console.currentBackground, 0);
    EXPECT_FALSE(select(e.firstRow, e.firstColumn, e.lastRow, e.lastColumn));
  }
  EXPECT_TRUE(checkCompletion());
}

TEST_F(Matching, ThePalindromeMatchesFromEitherEndButOnlyOnce) {
  for (bool fromTheEnd : {false, true}) {
    initWordList();
    if (fromTheEnd) {
      EXPECT_TRUE(select(15, 5, 17, 1));
    } else {
      EXPECT_TRUE(select(17, 1, 15, 5));
    }
    EXPECT_EQ(puzzle.foundFlags[18], 1);
    EXPECT_FALSE(select(17, 1, 15, 5));
    EXPECT_FALSE(select(15, 5, 17, 1));
  }
}

// Only the answer table counts: the cells between the ends, or a word read
// along another line, are never looked at.
TEST_F(Matching, SelectionsThatAreNotAnEntryMissAndChangeNoFlag) {
  const Selection misses[] = {
      {1, 1, 1, 1},      // Enter twice on one cell
      {11, 25, 11, 25},  // twice on a word's first letter
      {11, 25, 11, 15},  // one letter short of the end
      {11, 23, 11, 13},  // one letter late at the start
      {19, 1, 15, 5},    // first end of one word, last end of another
      {2, 9, 6, 15},     // cells on no common line
      {15, 5, 15, 5},
  };
  for (const Selection& m : misses) EXPECT_FALSE(matchSelection(m)) << testing::PrintToString(m);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(puzzle.foundFlags[k], 0);
}

TEST_F(Matching, CompletionNeedsEveryFlag) {
  for (int k = 1; k <= 20; ++k) puzzle.foundFlags[k] = 1;
  EXPECT_TRUE(checkCompletion());
  for (int missing : {1, 11, 20}) {
    puzzle.foundFlags[missing] = 0;
    EXPECT_FALSE(checkCompletion()) << missing;
    puzzle.foundFlags[missing] = 1;
  }
}

TEST_F(Matching, MissMessageWaitsForAKeyThenBlanksAWiderStretch) {
  setCursor(24, 64);
  printText("xyz", false);  // the three columns past the message go too
  player.then([] {
    EXPECT_EQ(screenText(24, 15, 63), "YOU HAVE MADE AN ERROR... PRESS ANY KEY TO GO ON.");
    EXPECT_EQ(cell(24, 15), normal('Y', 10));
    EXPECT_EQ(screenText(24, 64, 66), "xyz");
    EXPECT_EQ(console.printColumn, 64);
  }, upArrow);  // a key without a character is a key too
  showMissMessage();
  EXPECT_TRUE(rowBlank(24, 15, 66));
  EXPECT_EQ(cell(24, 66), normal(' ', 10));
  EXPECT_EQ(console.printColumn, 67);
}

}  // namespace
