// An in-memory device for tests: input bytes are scripted, output is
// captured, time is simulated, and the end of the program throws.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/device.h"

// Thrown by MemoryDevice::endProcess in place of ending the process.
struct ProgramExit {
  int status;
};

// Thrown when the program waits for a key and the script has run dry.
struct InputExhausted {};

class MemoryDevice : public Device {
 public:
  // Bytes typed now: available to the next readInput.
  void type(std::string_view bytes);
  // Bytes that become available from the n-th readInput call on, counting
  // from now (n = 1: the next call). Models keys pressed mid-drawing.
  void typeAfterReads(int reads, std::string_view bytes);

  // The terminal goes away from the n-th readInput call on, counting from
  // now: reads return -1 and writes fail.
  void hangUpAfterReads(int reads);

  // The terminal takes the size rows x columns during the waits-th
  // waitForInput call from now (n = 1: the next one), and asks
  // for a repaint, as a window resize does.
  void resizeAfterWaits(int waits, int newRows, int newColumns);

  // A request to grow: noted; a terminal that grows when asked takes the
  // size asked during the next waitForInput.
  void sizeAsked(const SizeRequest& request) override;

  long readInput(unsigned char* buffer, long capacity) override;
  void waitForInput(int timeoutMs) override;
  bool writeOutput(const char* data, long length) override;
  long long monotonicMs() override { return clockMs; }
  long hundredthsSinceMidnight() override { return hundredths; }
  void terminalSize(int& rows, int& columns) override;
  bool takeRepaintRequest() override;
  [[noreturn]] void endProcess(int status) override;
  const TerminalDescription& description() const override { return terminal; }
  void terminalAnswered(int cursorStyle, std::string_view cursorColour) override {
    answeredCursorStyle = cursorStyle;
    answeredCursorColour = cursorColour;
    ++answers;
  }

  TerminalDescription terminal = xtermLikeDescription();  // what the terminal can do
  int answers = 0;                   // terminalAnswered calls
  int answeredCursorStyle = -1;      // what the last one said
  std::string answeredCursorColour;
  std::string output;        // every byte written, in order
  int writes = 0;            // number of writeOutput calls
  long long clockMs = 0;     // advanced by waitForInput
  long hundredths = 0;       // what timeOfDay reads
  int rows = 25;
  int columns = 80;
  bool repaintRequest = false;
  // Takes the size the console asks for (urxvt, mlterm); otherwise the
  // request is ignored (xterm as it comes). Either way endProcess asks for
  // the player's size back, as the real device does, where the terminal
  // still has the size asked.
  bool growsWhenAsked = false;
  int sizeRequests = 0;      // sizeAsked calls
  SizeRequest sizeRequest;   // the last one
  bool gone = false;         // readInput returns -1, writes fail
  int readCalls = 0;
  int waitCalls = 0;         // waitForInput calls
  int lastWaitLimitMs = 0;   // the last one's limit (Device::noTimeout: none)
  // waitForInput calls in a row with nothing left to deliver before
  // InputExhausted is thrown (each advances the clock by its timeout).
  int idleWaitLimit = 200;

 private:
  struct Pending {
    int atRead;
    std::string bytes;
  };
  struct Resize {
    int atWait;
    int rows;
    int columns;
  };
  std::deque<Pending> scheduled_;
  std::deque<Resize> resizes_;
  int hangUpAtRead_ = 0;     // 0: never
  std::string ready_;
  int idleWaits_ = 0;
  void release();
  bool applyResizes();
};
