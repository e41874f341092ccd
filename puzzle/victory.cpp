// The victory screen: shade bands in random colours painted from the top and
// bottom rows inward, the congratulation line, one key, then a wipe.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

constexpr std::string_view victoryMessage =
    " CONGRADULATIONS! YOU HAVE COMPLETED THIS WORD SEARCH! ";

// One random colour number 0..15; 0 and 15 come half as often as the rest.
int randomColour() { return roundHalfEven(static_cast<double>(nextRandom()) * 15); }

void paintBandCell(int row, int column) {
  int foreground = randomColour();
  int background = randomColour();
  setColour(foreground, background);
  setCursor(row, column);
  printText(std::string_view(&mediumShade, 1), false);
}

// Column 80 is never painted.
void paintBands() {
  for (int k = 1; k <= 13; ++k) {
    for (int c = 1; c <= 79; ++c) {
      paintBandCell(k, c);
      paintBandCell(26 - k, c);
    }
  }
}

void wipe() {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 79; ++column) {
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
  setCursor(13, roundHalfEven(40 - static_cast<double>(victoryMessage.size()) / 2));
  printText(victoryMessage, true);
  waitForKey();
  setColour(7, 0);
  wipe();
}
