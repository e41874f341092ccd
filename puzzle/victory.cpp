// The victory screen: shade bands in random colours painted from the top and
// bottom rows inward, the congratulation line, one key, then a wipe.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

constexpr std::string_view victoryMessage =
    " CONGRADULATIONS! YOU HAVE COMPLETED THIS WORD SEARCH! ";

// The bands meet on the middle row, where the message goes. Column 80 is
// never painted or wiped.
constexpr int middleRow = (screenRows + 1) / 2;
constexpr int lastColumn = screenColumns - 1;

// One random colour number 0..15; 0 and 15 come half as often as the rest.
int randomColour() { return roundHalfEven(static_cast<double>(nextRandom()) * highestColour); }

void paintBandCell(int row, int column) {
  int foreground = randomColour();
  int background = randomColour();
  setColour(foreground, background);
  setCursor(row, column);
  printText(std::string_view(&mediumShade, 1), false);
}

// Row k with its partner from the bottom; the middle row is its own partner.
void paintBands() {
  for (int k = 1; k <= middleRow; ++k) {
    for (int c = 1; c <= lastColumn; ++c) {
      paintBandCell(k, c);
      paintBandCell(screenRows + 1 - k, c);
    }
  }
}

void wipe() {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= lastColumn; ++column) {
      setCursor(row, column);
      printText(" ", false);
    }
  }
}

}  // namespace

void showVictory() {
  clearScreen();
  paintBands();
  setColour(7, 0);
  setCursor(middleRow, centredColumn(victoryMessage));
  printText(victoryMessage, true);
  waitForKey();
  setColour(7, 0);
  wipe();
}
