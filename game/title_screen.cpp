// The title screen: the puzzle's title and the credits in eleven centred
// lines, a frame of blocks that flickers through random colours for ten
// passes, then a key prompt and one key.
#include <cmath>
#include <iterator>

#include "console/console.h"
#include "game/screens.h"
#include "puzzle/play.h"

namespace {

// The frame's edges, corners included. The lines fill the rows between,
// one empty row inside the frame above them and one below.
constexpr int frameTop = 6;
constexpr int frameBottom = 20;
constexpr int frameLeft = 19;
constexpr int frameRight = 61;
constexpr int firstLineRow = frameTop + 2;
constexpr int borderPasses = 10;
constexpr int promptRow = 24;

constexpr std::string_view titleLines[] = {
    puzzleTitle,
    "ORIGINAL PROGRAM BY:",
    "BRANNOCK",
    "PRODUCT DESIGN BY:",
    "ELSWITH",
    "PRESENTED BY:",
    "QUILLFEN (R)",
    "1187 LANTERNWICK LANE",
    "MOSSBURY-ON-FENWOLD, HARROWMEADE  QF7 2KX",
    "REGISTERED BY:",
    "YOUR NAME!",
};
static_assert(firstLineRow + static_cast<int>(std::size(titleLines)) == frameBottom - 1);

constexpr std::string_view titlePrompt = "PRESS ANY KEY TO GO ON";
constexpr char borderBlock[] = {fullBlock, '\0'};

void printTitleLines() {
  setColour(7, 0);
  int row = firstLineRow;
  for (std::string_view line : titleLines) {
    setCursor(row++, centredColumn(line));
    printText(line, false);
  }
}

// A fresh colour 1..15 from the clock. The product is taken in double, where
// it is exact, so r just below 1 cannot round up to 15 and give 16.
void setBorderColour() {
  reseedRandom(timeOfDay());
  const float r = nextRandom();
  const int k = 1 + static_cast<int>(std::floor(static_cast<double>(r) * highestColour));
  setColour(k, 0);
}

void printBlockPair(int row1, int column1, int row2, int column2) {
  setCursor(row1, column1);
  setBorderColour();
  printText(borderBlock, false);
  setCursor(row2, column2);
  printText(borderBlock, false);
}

// Top and bottom from left to right, then the sides from top to bottom.
void drawBorderPass() {
  for (int c = frameLeft; c <= frameRight; ++c) printBlockPair(frameTop, c, frameBottom, c);
  for (int n = frameTop + 1; n < frameBottom; ++n) printBlockPair(n, frameLeft, n, frameRight);
}

}  // namespace

void showTitleScreen() {
  clearScreen();
  printTitleLines();
  for (int pass = 1; pass <= borderPasses; ++pass) drawBorderPass();
  setColour(7, 0);
  setCursor(promptRow, centredColumn(titlePrompt));
  printText(titlePrompt, false);
  waitForKey();
  clearScreen();
}
