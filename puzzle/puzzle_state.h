// The built-in puzzle and the game state: the word list, the found flags,
// the letter grid, the answer table, the highlight form of each word, the
// puzzle colour and the last key read. All program-wide, all 1-based.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr int puzzleWords = 20;
constexpr int gridRowCount = 19;
constexpr int gridRowLength = 20;
constexpr int answerEntries = 21;
constexpr int longestWord = 8;

// The puzzle's title, shown on the title screen (upper case, <= 41 letters).
extern const std::string_view puzzleTitle;

extern int wordCount;                                  // 20 once initWordList ran
extern std::string_view wordList[puzzleWords + 1];     // 1..20, upper case
extern int foundFlags[puzzleWords + 1];                // 1..20, 0 or 1
extern std::string_view gridRows[gridRowCount + 1];    // 1..19, 20 lower-case letters
extern char gridLetters[gridRowCount + 1][gridRowLength + 1];  // (r 1..19, p 1..20)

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
extern const std::array<Highlight, puzzleWords + 1> highlightCells;  // 1..20

// The number typed at the colour prompt, as typed when within 1..15, else 7.
// Every use takes puzzleColourNumber(): rounded, halves to even.
extern float puzzleColour;
int puzzleColourNumber();

// The key most recently returned by pollKey in a key wait.
extern std::string keyBuffer;

void initWordList();
void initGrid();

// keyBuffer empty, then pollKey until a key arrives; the key is not used.
void waitForKey();
