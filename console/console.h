// The text console: an 80 x 25 screen of colour cells, one cursor that is
// also the print position, a key queue, one line-input operation, the F10
// trap, the random-number generator and the end of the program.
//
// This is all the game ever calls. Every operation here except startConsole,
// roundHalfEven (which only computes) and endProgram first services the F10
// trap: if F10 was pressed after armF10Trap and a handler is set, the
// handler runs in place of the operation (once per run).
//
// Character codes are those of the PC character set (code page 437): text is
// a string of bytes, 32..126 as ASCII and 176, 177, 219 as the shade blocks.
#pragma once

#include <string>
#include <string_view>

#include "console/screen_size.h"

class Device;

constexpr char lightShade = '\xB0';   // code 176
constexpr char mediumShade = '\xB1';  // code 177
constexpr char fullBlock = '\xDB';    // code 219

// Puts the console on a device with every part of the state as at program
// start: colours 7 on 0, cursor hidden, key queue empty, trap not armed,
// generator at 327680, no typed line, the terminal's picture unknown.
void startConsole(Device& device);

// Rounds to the nearest whole number, halves to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 12.5 -> 12). Every computed row, column and colour
// goes through this before it reaches the console.
int roundHalfEven(double value);

// Cursor to (row 1..25, column 1..80); with shown (0 or 1) also sets whether
// the player sees it.
void setCursor(int row, int column);
void setCursor(int row, int column, int shown);

// Colours for later printing and clearing: foreground 0..15, background
// 0..15 (a background of 8..15 shows as 0..7).
void setColour(int foreground, int background);

// Prints text at the cursor with the fit rule; with withLineEnd the cursor
// then goes to column 1 of the next row (rows 1 to 24 scroll; row 25 never
// does).
void printText(std::string_view text, bool withLineEnd);

// Prints " 7 " style numbers, then moves to the next 14-column print zone.
void printNumber(float value);

// Every cell blank in the current colours; cursor to (1, 1).
void clearScreen();

// Never waits for the player: "" when no key is queued, else one character,
// or character 0 followed by the PC scan code for keys without a character.
std::string pollKey();

// Shows the prompt, reads a typed line with echo, returns its value.
// Bad lines get "Redo from start" and the prompt again.
float inputNumber(std::string_view prompt);

void armF10Trap();
void setF10Handler(void (*handler)());

// Seconds since local midnight, with hundredths.
float timeOfDay();
// Mixes a value into the generator (the low 8 bits of its state survive).
void reseedRandom(double value);
// 0 <= r < 1.
float nextRandom();

// Gives the terminal back and ends the process with status 0.
[[noreturn]] void endProgram();
