// The built-in puzzle and the game's state. The puzzle's tables are
// constant; what changes during a run lives in one PuzzleState for the whole
// run, shared by the puzzle's own files (the rest of the game goes through
// puzzle/play.h). Tests read it to check the play. Tables are 1-based.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr int wordCount = 20;
constexpr int gridRowCount = 19;
constexpr int gridRowLength = 20;
constexpr int answerEntries = 21;
constexpr int longestWord = 8;

struct AnswerEntry {
  int word;
  int firstRow, firstColumn;
  int lastRow, lastColumn;
};
extern const AnswerEntry answerTable[answerEntries + 1];  // 1..21, in matching order

struct HighlightCell {
  int row, column;
  char letter;  // upper case
};
struct Highlight {
  int length;
  HighlightCell cells[longestWord];  // first letter to last
};
extern const std::array<Highlight, wordCount + 1> highlightCells;  // 1..20

struct PuzzleState {
  std::string_view wordList[wordCount + 1]{};  // 1..20, upper case, once initWordList ran
  int foundFlags[wordCount + 1]{};             // 1..20, 0 or 1
  // (r 1..19, p 1..20), lower case, once initGrid ran; 0 before.
  char gridLetters[gridRowCount + 1][gridRowLength + 1]{};
  float puzzleColour = 7;  // as typed at the colour prompt; see setPuzzleColour
  int cursorRow = 1;       // the selection cursor, always on a letter cell
  int cursorColumn = 1;
  std::string keyBuffer;   // the key most recently taken by a key wait
};

extern PuzzleState puzzle;
