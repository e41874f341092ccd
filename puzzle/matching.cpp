// Deciding a selection: only the two end cells count, against the answer
// table; a found word never matches again.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

bool matchSelection() {
  for (int i = 1; i <= answerEntries; ++i) {
    const AnswerEntry& entry = answerTable[i];
    if (foundFlags[entry.word] == 0 && firstRow == entry.firstRow &&
        firstColumn == entry.firstColumn && lastRow == entry.lastRow &&
        lastColumn == entry.lastColumn) {
      foundFlags[entry.word] = 1;
      setColour(puzzleColourNumber(), 0);
      return true;
    }
  }
  return false;
}

bool checkCompletion() {
  for (int k = 1; k <= puzzleWords; ++k) {
    if (foundFlags[k] != 1) return false;
  }
  return true;
}

void showMissMessage() {
  setCursor(24, 15);
  printText("YOU HAVE MADE AN ERROR... PRESS ANY KEY TO GO ON.", false);
  waitForKey();
  // Three columns wider than the message.
  setCursor(24, 15);
  printText("                                                    ", false);
}
