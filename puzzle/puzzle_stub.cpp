// Placeholder puzzle; each family is replaced by its own file.
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

const std::string_view puzzleTitle = "";
int wordCount;
std::string_view wordList[puzzleWords + 1];
int foundFlags[puzzleWords + 1];
std::string_view gridRows[gridRowCount + 1];
char gridLetters[gridRowCount + 1][gridRowLength + 1];
// Every entry is zero-initialised, so the tables hold no coordinates and each highlight has length
// 0.
const AnswerEntry answerTable[answerEntries + 1] = {};
const Highlight highlightCells[puzzleWords + 1] = {};
float puzzleColour;
// Stays 7 whatever puzzleColour holds; that global itself starts at 0.
int puzzleColourNumber() { return 7; }
std::string keyBuffer;
void initWordList() {}
void initGrid() {}
void waitForKey() {}
void drawPuzzleScreen() {}
void drawFoundWords() {}
int cursorRow, cursorColumn, firstRow, firstColumn, lastRow, lastColumn;
void readSelection() {}
void moveCursor() {}
// Reports a match without reading the selection, just as checkCompletion reports completion
// without reading foundFlags.
bool matchSelection() { return true; }
bool checkCompletion() { return true; }
void showMissMessage() {}
void showVictory() {}
