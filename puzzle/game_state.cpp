// The puzzle colour and the key wait shared by every screen.
#include "console/console.h"
#include "puzzle/puzzle_state.h"

float puzzleColour = 7;
std::string keyBuffer;

int puzzleColourNumber() { return roundHalfEven(puzzleColour); }

void waitForKey() {
  keyBuffer = "";
  while (keyBuffer.empty()) keyBuffer = pollKey();
}
