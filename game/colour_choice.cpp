// The colour choice: a chart of the colour numbers, each in its own colour,
// and one typed number that becomes the puzzle colour.
#include "console/console.h"
#include "game/screens.h"
#include "puzzle/play.h"

namespace {
constexpr int defaultColour = 7;  // for a number out of range
}  // namespace

void chooseColour() {
  clearScreen();
  for (int i = 1; i <= highestColour; ++i) {
    setColour(i, 0);
    printNumber(static_cast<float>(i));
  }
  printText("", true);
  setColour(7, 0);
  float v = inputNumber("PLEASE TYPE THE BACKGROUND COLOR YOU PREFER:");
  clearScreen();
  // Judged as typed, before rounding: 0.6 and 15.3 are out of range.
  if (v < 1 || v > highestColour) v = defaultColour;
  setPuzzleColour(v);
  setColour(puzzleColourNumber(), 0);
}
