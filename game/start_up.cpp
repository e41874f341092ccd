#include "game/start_up.h"

#include "console/console.h"
#include "game/screens.h"
#include "puzzle/play.h"

void runGame() {
  initWordList();
  armF10Trap();
  setF10Handler(exitHandler);
  showTitleScreen();
  initGrid();  // only now: F10 on the title screen ends the run before the grid exists
  showDisclaimerScreen();
  showOrderingNotice();
  chooseColour();
  playPuzzle();
  showVictory();
  exitHandler();
}

void playPuzzle() {
  for (;;) {
    drawPuzzleScreen();
    const Selection selection = readSelection();
    if (matchSelection(selection)) {
      if (checkCompletion()) return;
    } else {
      showMissMessage();
    }
  }
}

void exitHandler() {
  clearScreen();
  setColour(7, 0);
  endProgram();
}
