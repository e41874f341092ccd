// The one boundary between the console and the outside world. The real
// terminal is one side (terminal_device.cpp); tests put an in-memory device
// with scripted input and captured output in its place
// (tests/support/memory_device.h).
#pragma once

#include <string_view>

#include "console/size_request.h"
#include "console/terminal_description.h"

class Device {
 public:
  virtual ~Device() = default;

  // Copies bytes the player has typed into buffer; never blocks. Returns the
  // count (0 when nothing is waiting), or -1 when the terminal is gone.
  virtual long readInput(unsigned char* buffer, long capacity) = 0;

  // Sleeps until input is waiting, a signal arrives or timeoutMs passes
  // (noTimeout: no limit).
  static constexpr int noTimeout = -1;
  virtual void waitForInput(int timeoutMs) = 0;


  // What the terminal can do, as known when the device was opened.
  virtual const TerminalDescription& description() const = 0;

  // The terminal answered the console's questions about its cursor: the
  // shape it had (a DECSCUSR number, -1 when unknown) and its colour (empty
  // when unknown), to be given back at the end.
  virtual void terminalAnswered(int cursorStyle, std::string_view cursorColour) = 0;

  // The console is about to ask the terminal to grow (request.asked*):
  // from now on, the end of the run and a stop ask the terminal for the
  // player's size again where it still has the size asked. A later request
  // replaces this one.
  virtual void sizeAsked(const SizeRequest& request) = 0;

  // Writes all of data, completing short or interrupted writes. Returns
  // false when the terminal is gone for good.
  virtual bool writeOutput(const char* data, long length) = 0;

  // A monotonic clock in milliseconds (for the lone-Esc wait).
  virtual long long monotonicMs() = 0;

  // Local time of day in hundredths of a second since midnight.
  virtual long hundredthsSinceMidnight() = 0;

  // The terminal's size in character cells.
  virtual void terminalSize(int& rows, int& columns) = 0;

  // True once after the terminal's picture was lost (resumed after Ctrl+Z,
  // resized): the next flush repaints everything.
  virtual bool takeRepaintRequest() = 0;

  // Gives the terminal back and ends the process. Tests throw instead.
  [[noreturn]] virtual void endProcess(int status) = 0;
};
