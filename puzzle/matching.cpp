// Deciding a selection: only the two end cells count, against the answer
// table; a found word never matches again.
#include "console/console.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

// The error line of a miss, and the stretch blanked after it: three columns
// wider than the message.
constexpr int missRow = 24;
constexpr int missColumn = 15;
constexpr std::string_view missMessage = "YOU HAVE MADE AN ERROR... PRESS ANY KEY TO GO ON.";
constexpr std::string_view missBlank = "                                                    ";
static_assert(missBlank.size() == missMessage.size() + 3);

bool endsAt(const AnswerEntry& entry, const Selection& selection) {
  return selection.firstRow == entry.firstRow && selection.firstColumn == entry.firstColumn &&
         selection.lastRow == entry.lastRow && selection.lastColumn == entry.lastColumn;
}

}  // namespace

bool matchSelection(const Selection& selection) {
  for (int i = 1; i <= answerEntries; ++i) {
    const AnswerEntry& entry = answerTable[i];
    if (puzzle.foundFlags[entry.word] == 0 && endsAt(entry, selection)) {
      puzzle.foundFlags[entry.word] = 1;
      setColour(puzzleColourNumber(), 0);
      return true;
    }
  }
  return false;
}

bool checkCompletion() {
  for (int k = 1; k <= wordCount; ++k) {
    if (puzzle.foundFlags[k] != 1) return false;
  }
  return true;
}

void showMissMessage() {
  setCursor(missRow, missColumn);
  printText(missMessage, false);
  waitForKey();
  setCursor(missRow, missColumn);
  printText(missBlank, false);
}
