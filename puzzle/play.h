// The puzzle screen, the selection cursor, the matching and the victory.
#pragma once

void drawPuzzleScreen();
void drawFoundWords();

extern int cursorRow, cursorColumn;
extern int firstRow, firstColumn, lastRow, lastColumn;
void readSelection();
void wrapSelectionCursor();

bool matchSelection();
bool checkCompletion();
void showMissMessage();

void showVictory();
