// The hand-over of the terminal between the game and whoever had it before
// (the shell): raw mode, the bytes sent when the terminal changes hands, and
// the signals that make it change hands (the ending signals, stop and
// continue, resize). The terminal device's I/O builds on it; its signal
// handlers and their state live in terminal_handover.cpp and nowhere else.
#pragma once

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
