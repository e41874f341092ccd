// Helpers shared by the console's own files; the game never sees these.
// None of them services the F10 trap: only the public operations do.
#pragma once

#include <string_view>

#include "console/cell.h"
#include "console/key_decoder.h"

// The status the process ends with when its terminal goes away (hang-up,
// end of input, a failed write), as SIGHUP would give.
constexpr int terminalGoneStatus = 129;

// Rows 1 to 24 form the text window that line ends scroll; row 25 never
// scrolls.
constexpr int textWindowRows = 24;

// Print rules. placeCharacter puts one code at the print position (a line
// end first when the line is full); lineEnd goes to column 1 of the next row
// (rows 1 to 24 scroll; row 25 never does); printLine prints text with the
// fit rule: a new line first when the text will not fit in what is left of
// the row.
void placeCharacter(unsigned char code);
void lineEnd();
void printLine(std::string_view text, bool withLineEnd);

// A blank in the current colours (the background taken modulo 8).
Cell blankCell();

// Sleeps until a key or a signal comes (or a held lone Esc is due), then
// reads and resolves a held Esc that has timed out.
void waitForKeyboard();

// The same for waits that take no keys (the size wait): reading goes on
// while the queue is full, so F10 still reaches the trap and the terminal's
// signal keys the kernel; keys that find the queue full are dropped.
void waitForKeyboardTakingNoKeys();

// Takes the next queued key; false when none is queued.
bool takeKey(Key& key);

// Reads what the player typed, without waiting (F10 to the trap once it is
// armed, every other key to the queue, nothing read while the queue is
// full), then runs the F10 handler if the trap is armed, has a
// handler and is pending (once per run).
void serviceTrap();

// The last flush, from endProgram: as flushOutput, but on a terminal that is
// too small it waits for nothing and only erases the terminal.
void flushFinalOutput();

// Reports a bad argument, waits for one key and ends with status 1.
[[noreturn]] void illegalFunctionCall();
