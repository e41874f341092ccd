// The game's state, and the helpers shared by every screen: the puzzle
// colour, the key wait and the centring rule.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

PuzzleState puzzle;

void setPuzzleColour(float typed) { puzzle.puzzleColour = typed; }

int puzzleColourNumber() { return roundHalfEven(puzzle.puzzleColour); }

void waitForKey() {
  puzzle.keyBuffer = "";
  while (puzzle.keyBuffer.empty()) puzzle.keyBuffer = pollKey();
}

// 40 - L/2, the half exact (13 characters give 33.5), then rounded.
int centredColumn(std::string_view line) {
  constexpr double middle = screenColumns / 2.0;
  return roundHalfEven(middle - static_cast<double>(line.size()) / 2.0);
}
