/*
 * Plays a whole game without a player: a key list is built from the answer table, loaded into a
 * recording device and consumed by the real game code. One route calls the game's routines one by
 * one and labels the frames, the other goes through runGame. Both share one runner, which turns
 * the exit exception into a returned status.
 */
#include "bench/scripted_game.h"

#include "console/console.h"
#include "console/console_state.h"
#include "game/screens.h"
#include "game/start_up.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"
#include "tests/support/key_bytes.h"

namespace {
const std::string anyKey = " ";

int sign(int v) { return (v > 0) - (v < 0); }

// The digit that moves the cursor by (rowStep, columnStep), each -1..1.
std::string moveKey(int rowStep, int columnStep) {
  // Laid out as a numeric keypad, so row step 1 with column step -1 reads keys[2][0], '1', down
  // and left.
  static const char keys[3][3] = {{'7', '8', '9'}, {'4', '5', '6'}, {'1', '2', '3'}};
  return std::string(1, keys[rowStep + 1][columnStep + 1]);
}

// A selection from one cell to another, starting where the cursor is left
// by readSelection's reset to (1, 1).
void appendSelection(std::vector<std::string>& keys, int firstRow, int firstColumn,
                     int lastRow, int lastColumn) {
  int row = 1, column = 1;
  appendWalk(keys, row, column, firstRow, firstColumn);
  keys.push_back(enter);
  // Starts where the first walk ended, since appendWalk advances row and column.
  appendWalk(keys, row, column, lastRow, lastColumn);
  keys.push_back(enter);
}

int runProtected(void (*body)(RecordingDevice&), RecordingDevice& device) {
  device.frames.clear();
  // Loaded before the body runs, as all input comes from this script.
  device.script(scriptedKeys());
  startConsole(device);
  try {
    body(device);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;  // the run ended without the exit routine
}

void routinesBody(RecordingDevice& device) {
  device.mark(labelIntro);
  initWordList();
  armF10Trap();
  setF10Handler(exitHandler);
  showTitleScreen();
  initGrid();
  showDisclaimerScreen();
  showOrderingNotice();
  chooseColour();
  int label = labelFirstDraw;
  for (;;) {
    // The label was chosen by the previous selection's outcome, so it tells what led to this
    // drawing.
    device.mark(label);
    drawPuzzleScreen();
    const Selection selection = readSelection();
    if (matchSelection(selection)) {
      if (checkCompletion()) break;
      label = labelDrawAfterMatch;
    } else {
      showMissMessage();
      label = labelDrawAfterMiss;
    }
  }
  device.mark(labelVictory);
  showVictory();
  exitHandler();
}

void runGameBody(RecordingDevice&) { runGame(); }
}  // namespace

void appendWalk(std::vector<std::string>& keys, int& row, int& column, int toRow, int toColumn) {
  bool onGrid = toRow >= 1 && toRow <= gridRowCount && toColumn >= 1 &&
                toColumn <= 2 * gridRowLength - 1 && toColumn % 2 == 1;
  if (!onGrid) return;  // not a letter cell: no walk reaches it
  // Letters sit on odd columns, so a column step is 2 and lands exactly on the target. From (1, 1)
  // to (2, 5) the keys are '3', then '6'.
  while (row != toRow || column != toColumn) {
    int rowStep = sign(toRow - row);
    int columnStep = sign(toColumn - column);
    keys.push_back(moveKey(rowStep, columnStep));
    row += rowStep;
    column += 2 * columnStep;
  }
}

std::vector<std::string> scriptedKeys() {
  std::vector<std::string> keys = {anyKey, anyKey, anyKey, "1", "2", enter};
  for (int k = 1; k <= wordCount; ++k) {
    const AnswerEntry& e = answerTable[k];
    appendSelection(keys, e.firstRow, e.firstColumn, e.lastRow, e.lastColumn);
    // Word 4 is still unfound here, so only the reversed direction can make this miss.
    if (k == 3) {
      // Word 4 from its last letter to its first: a miss.
      const AnswerEntry& back = answerTable[4];
      appendSelection(keys, back.lastRow, back.lastColumn, back.firstRow, back.firstColumn);
      keys.push_back(anyKey);
    }
    if (k == 10) {
      // Word 1 again, already found: a miss.
      const AnswerEntry& again = answerTable[1];
      appendSelection(keys, again.firstRow, again.firstColumn, again.lastRow, again.lastColumn);
      // For the miss message, which a match does not show.
      keys.push_back(anyKey);
    }
  }
  keys.push_back(anyKey);  // ends the victory screen
  return keys;
}

int playScriptedRoutines(RecordingDevice& device) { return runProtected(routinesBody, device); }

int playScriptedRunGame(RecordingDevice& device) { return runProtected(runGameBody, device); }
