// Prints the built-in puzzle's tables for the tmux tests, which cannot link
// them: one line per word, grid row and answer entry, in the game's order.
//   word K WORD
//   row R twentyletters
//   answer N WORD FIRSTROW FIRSTCOLUMN LASTROW LASTCOLUMN
#include <cstdio>
#include <string>

#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

int main() {
  initWordList();
  initGrid();
  for (int k = 1; k <= wordCount; ++k) {
    std::printf("word %d %s\n", k, std::string(puzzle.wordList[k]).c_str());
  }
  for (int r = 1; r <= gridRowCount; ++r) {
    std::printf("row %d %.*s\n", r, gridRowLength, &puzzle.gridLetters[r][1]);
  }
  for (int n = 1; n <= answerEntries; ++n) {
    const AnswerEntry& e = answerTable[n];
    std::printf("answer %d %d %d %d %d %d\n", n, e.word, e.firstRow, e.firstColumn, e.lastRow,
                e.lastColumn);
  }
}
