// The title screen: the puzzle's title and the credits in eleven centred
// lines, a frame of blocks that flickers through random colours for ten
// passes, then a key prompt and one key.
#include <cmath>
#include <string>

#include "console/console.h"
#include "game/screens.h"
#include "puzzle/puzzle_state.h"

std::string_view titleLines[13];  // 1..11 the lines, 0 the prompt, 12 the key
double titleColumns[12];          // start columns, unrounded

namespace {

constexpr std::string_view titlePrompt = "PRESS ANY KEY TO GO ON";
constexpr char borderBlock[] = {fullBlock, '\0'};

// Holds the key the wait reads, so slot 12 has something to view.
std::string titleKey;

void fillTitleLines() {
  titleLines[1] = puzzleTitle;
  titleLines[2] = "ORIGINAL PROGRAM BY:";
  titleLines[3] = "BRANNOCK";
  titleLines[4] = "PRODUCT DESIGN BY:";
  titleLines[5] = "ELSWITH";
  titleLines[6] = "PRESENTED BY:";
  titleLines[7] = "QUILLFEN (R)";
  titleLines[8] = "1187 LANTERNWICK LANE";
  titleLines[9] = "MOSSBURY-ON-FENWOLD, HARROWMEADE  QF7 2KX";
  titleLines[10] = "REGISTERED BY:";
  titleLines[11] = "YOUR NAME!";
}

void printTitleLines() {
  setColour(7, 0);
  for (int i = 1; i <= 11; ++i) {
    setCursor(7 + i, roundHalfEven(titleColumns[i]));
    printText(titleLines[i], false);
  }
}

// A fresh colour 1..15 from the clock. The product is taken in double, where
// it is exact, so r just below 1 cannot round up to 15 and give 16.
void setBorderColour() {
  reseedRandom(timeOfDay());
  const float r = nextRandom();
  const int k = 1 + static_cast<int>(std::floor(static_cast<double>(r) * 15.0));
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
  for (int c = 19; c <= 61; ++c) printBlockPair(6, c, 20, c);
  for (int n = 7; n <= 19; ++n) printBlockPair(n, 19, n, 61);
}

void emptyTitleTables() {
  for (auto& line : titleLines) line = {};
  for (auto& column : titleColumns) column = 0;
  titleKey.clear();
}

}  // namespace

void showTitleScreen() {
  clearScreen();
  fillTitleLines();
  for (int i = 1; i <= 11; ++i) {
    titleColumns[i] = 40.0 - static_cast<double>(titleLines[i].size()) / 2.0;
  }
  printTitleLines();
  for (int pass = 1; pass <= 10; ++pass) drawBorderPass();
  titleLines[0] = titlePrompt;
  titleColumns[0] = 40.0 - static_cast<double>(titlePrompt.size()) / 2.0;
  setColour(7, 0);
  setCursor(24, roundHalfEven(titleColumns[0]));
  printText(titleLines[0], false);
  while (titleLines[12].empty()) {
    titleKey = pollKey();
    titleLines[12] = titleKey;
  }
  emptyTitleTables();
  clearScreen();
}
