// What the rest of the game calls in the puzzle: setting up the puzzle, the
// play loop's steps, the victory screen, and the helpers every screen uses
// (the key wait, the centring rule, the puzzle colour).
#pragma once

#include <string_view>

// The puzzle's title, shown on the title screen (upper case, <= 41 letters).
constexpr std::string_view puzzleTitle = "A DAY AT THISTLEWICK FARM";

// The words listed and unfound; then, after the title screen, the grid.
void initWordList();
void initGrid();

// The two cells on which Enter was pressed, first and second; each a letter
// cell of the grid (row 1..19, odd column 1..39).
struct Selection {
  int firstRow, firstColumn;
  int lastRow, lastColumn;
  friend bool operator==(const Selection&, const Selection&) = default;
};

void drawPuzzleScreen();
Selection readSelection();
// True when the selection is the two ends of a word not yet found, which is
// then found.
bool matchSelection(const Selection& selection);
bool checkCompletion();
void showMissMessage();

void showVictory();

// The highest colour number: the title's frame and the colour chart draw
// from 1 to it, the victory bands from 0.
constexpr int highestColour = 15;

// Takes the typed colour number (the caller has judged it: 1..15, else 7);
// the colour used from then on is puzzleColourNumber(): rounded, halves to
// even.
void setPuzzleColour(float typed);
int puzzleColourNumber();

// Polls until a key arrives, and keeps it as the last key read.
void waitForKey();

// The column from which a line of text stands centred on the screen.
int centredColumn(std::string_view line);
