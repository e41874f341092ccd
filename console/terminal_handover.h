// The hand-over of the terminal between the game and whoever had it before
// (the shell): raw mode, the bytes sent when the terminal changes hands, and
// the signals that make it change hands (the ending signals, stop and
// continue, resize). The terminal device's I/O builds on it; its signal
// handlers and their state live in terminal_handover.cpp and nowhere else.
#pragma once

#include <signal.h>

#include "console/encoder.h"
#include "console/size_request.h"
#include "console/terminal_description.h"

// Takes the terminal on standard input and output: its settings saved, the
// handlers installed, raw mode entered and checked, then the take-over
// bytes. False, having changed nothing, when the settings cannot be read.
// When the terminal refuses raw mode it says so in one line on standard
// error and ends the process with status 1, the terminal as it was.
bool takeTerminal(const TerminalDescription& terminal);

// Rebuilds the give-backs with what the terminal answered about its cursor.
void noteTerminalAnswers(const TerminalDescription& terminal, const TerminalAnswers& answers);

// From now on the give-back at the end and before a stop asks the terminal
// for the player's size where it still has the size asked (see
// SizeRequest); the stop's give-back ends the request.
void noteSizeRequest(const SizeRequest& request);

// True when the terminal's picture was lost (continued, resized) and no one
// has taken the request yet; takeRepaintRequest also takes it.
bool repaintRequested();
bool takeRepaintRequest();

// Gives the terminal back for good and ends the process with status.
[[noreturn]] void giveBackAndExit(int status);

// The descriptor the game writes the terminal through: non-blocking and the
// game's own where the terminal could be opened again.
int terminalOutput();

// Keys read at a stop before the terminal was handed back: copies up to
// capacity of them into buffer and returns the count (0 when none).
long takeSavedInput(unsigned char* buffer, long capacity);
bool savedInputWaiting();

// Holds the hand-over off while it lives: a stop, a continue or an ending
// signal that comes meanwhile waits, so that none cuts into a frame. Only
// where the output is the game's own and non-blocking, so that no write can
// wait for ever with the signals held.
class HandOverHold {
 public:
  HandOverHold();
  ~HandOverHold();
  HandOverHold(const HandOverHold&) = delete;
  HandOverHold& operator=(const HandOverHold&) = delete;

  // Lets the signals that wait run now (the terminal has stopped reading,
  // and they must not wait for ever). True when the terminal's picture was
  // lost meanwhile (the repaint asked for will draw everything).
  bool letWaitingSignalsIn();

 private:
  sigset_t before_;
  bool held_;
};
