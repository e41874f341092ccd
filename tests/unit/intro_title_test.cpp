// The title screen: its picture while it waits, the centring of its lines,
// the colours of the flickering frame, and what it leaves behind.
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "game/screens.h"
#include "intro_helpers.h"
#include "puzzle/play.h"
#include "tests/support/generator.h"

namespace {

using intro::ScreenTest;

constexpr auto block = static_cast<unsigned char>(fullBlock);

// Half columns go to the even neighbour, computed here without the console.
int centredColumn(std::size_t length) {
  const int whole = 40 - static_cast<int>(length / 2);
  if (length % 2 == 0) return whole;
  const int below = whole - 1;  // 40 - length/2 lies between below and whole
  return below % 2 == 0 ? below : whole;
}

struct TitleLine {
  int row;
  int column;
  std::string_view text;
};

// The lines under the puzzle's title (row 8), which is placed by the rule.
constexpr TitleLine fixedLines[] = {
    {9, 30, "ORIGINAL PROGRAM BY:"},
    {10, 36, "BRANNOCK"},
    {11, 31, "PRODUCT DESIGN BY:"},
    {12, 36, "ELSWITH"},                                    // 36.5: half, down to even
    {13, 34, "PRESENTED BY:"},                              // 33.5: half, up to even
    {14, 34, "QUILLFEN (R)"},
    {15, 30, "1187 LANTERNWICK LANE"},                      // 29.5: half, up to even
    {16, 20, "MOSSBURY-ON-FENWOLD, HARROWMEADE  QF7 2KX"},  // 41: fills the frame
    {17, 33, "REGISTERED BY:"},
    {18, 35, "YOUR NAME!"},
};

bool isBorder(int row, int column) {
  const bool topOrBottom = (row == 6 || row == 20) && column >= 19 && column <= 61;
  const bool side = (column == 19 || column == 61) && row >= 7 && row <= 19;
  return topOrBottom || side;
}

class TitleScreen : public ScreenTest {
 protected:
  // Runs the screen up to its key wait and leaves it there: with no key
  // typed, the device gives up waiting and the picture stays as drawn.
  void runUntilWaiting() { EXPECT_THROW(showTitleScreen(), InputExhausted); }
};

TEST_F(TitleScreen, PictureWhileWaiting) {
  runUntilWaiting();

  std::string expected[26];
  for (int r = 1; r <= 25; ++r) expected[r] = std::string(80, ' ');
  expected[8] = padded(puzzleTitle, centredColumn(puzzleTitle.size()));
  for (const TitleLine& line : fixedLines) expected[line.row] = padded(line.text, line.column);
  expected[24] = padded("PRESS ANY KEY TO GO ON", 29);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (isBorder(r, c)) expected[r][c - 1] = static_cast<char>(block);
    }
  }

  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(rowText(r), expected[r]) << "row " << r;
    for (int c = 1; c <= 80; ++c) {
      if (isBorder(r, c)) continue;
      EXPECT_EQ(cell(r, c).foreground, 7) << r << "," << c;
      EXPECT_EQ(cell(r, c).background, 0) << r << "," << c;
    }
  }
  // The cursor stays hidden, behind the prompt.
  EXPECT_FALSE(console.cursorVisible);
  EXPECT_EQ(console.printRow, 24);
  EXPECT_EQ(console.printColumn, 51);
}

// Every line, the title too, stands whole inside the frame: its text from
// its first to its last character lies within columns 20 to 60.
TEST_F(TitleScreen, EveryLineStandsInsideTheFrame) {
  runUntilWaiting();

  for (int r = 8; r <= 18; ++r) {
    const std::string row = rowText(r);
    const std::string inside = row.substr(19, 41);
    EXPECT_NE(inside.find_first_not_of(' '), std::string::npos) << "row " << r << " is empty";
    EXPECT_EQ(row.substr(0, 18).find_first_not_of(' '), std::string::npos) << "row " << r;
    EXPECT_EQ(row.substr(61).find_first_not_of(' '), std::string::npos) << "row " << r;
    EXPECT_EQ(inside.find(static_cast<char>(block)), std::string::npos)
        << "row " << r << ": a block covers the line";
  }
  EXPECT_LE(puzzleTitle.size(), 41u);
}

class TitleBorderColours : public TitleScreen, public ::testing::WithParamInterface<long> {};

TEST_P(TitleBorderColours, TenthPassFollowsTheClockSeededGenerator) {
  device.hundredths = GetParam();
  runUntilWaiting();

  const double clock = static_cast<float>(static_cast<double>(GetParam()) / 100.0);
  std::uint32_t state = generatorStartState;
  int colours[56] = {};
  for (int pass = 1; pass <= 10; ++pass) {
    for (int& colour : colours) {
      state = nextGeneratorState(reseededGeneratorState(state, clock));
      colour = 1 + static_cast<int>(std::floor(generatorValue(state) * 15.0));
    }
  }

  for (int c = 19; c <= 61; ++c) {
    const int k = colours[c - 19];
    EXPECT_EQ(cell(6, c).foreground, k) << "top, column " << c;
    EXPECT_EQ(cell(20, c).foreground, k) << "bottom, column " << c;
  }
  for (int n = 7; n <= 19; ++n) {
    const int k = colours[43 + n - 7];
    EXPECT_EQ(cell(n, 19).foreground, k) << "left, row " << n;
    EXPECT_EQ(cell(n, 61).foreground, k) << "right, row " << n;
  }
}

// What holds whatever the generator gives: colours 1..15 on black, one colour
// per column for top and bottom, one per row for the two sides.
TEST_P(TitleBorderColours, EdgesPairUpAndNeverBlack) {
  device.hundredths = GetParam();
  runUntilWaiting();

  bool seen[16] = {};
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (!isBorder(r, c)) continue;
      const Cell& k = cell(r, c);
      EXPECT_EQ(k.code, block);
      EXPECT_GE(k.foreground, 1);
      EXPECT_LE(k.foreground, 15);
      EXPECT_EQ(k.background, 0);
      seen[k.foreground] = true;
    }
  }
  for (int c = 19; c <= 61; ++c) EXPECT_EQ(cell(6, c).foreground, cell(20, c).foreground);
  for (int n = 7; n <= 19; ++n) EXPECT_EQ(cell(n, 19).foreground, cell(n, 61).foreground);
  int distinct = 0;
  for (bool s : seen) distinct += s ? 1 : 0;
  EXPECT_GE(distinct, 5) << "the clock stands still, yet the colours still vary";
}

// Midnight (all bits of the seed zero), the middle of a day, its last hundredth.
INSTANTIATE_TEST_SUITE_P(Clock, TitleBorderColours, ::testing::Values(0L, 4567890L, 8639999L));

TEST_F(TitleScreen, OneKeyEndsItAndLeavesAClearedScreen) {
  device.type("x");
  showTitleScreen();

  EXPECT_TRUE(screenBlank());
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
  EXPECT_EQ(console.printRow, 1);
  EXPECT_EQ(console.printColumn, 1);
  EXPECT_FALSE(console.cursorVisible);
}

// The wait takes exactly one key of any kind; the rest stay queued.
TEST_F(TitleScreen, AnyKeyEndsTheWaitAndOnlyOneIsTaken) {
  const std::string_view keys[] = {"x", "\r", "\x1b[A", "5"};
  for (std::string_view key : keys) {
    MemoryDevice fresh;
    startConsole(fresh);
    fresh.type(key);
    fresh.type("q");
    showTitleScreen();
    EXPECT_EQ(pollKey(), "q") << "after " << ::testing::PrintToString(std::string(key));
  }
}

}  // namespace
