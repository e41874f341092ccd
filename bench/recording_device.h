// A memory device that plays a scripted player and, at every write the
// console makes, keeps the bytes and a copy of the screen model the console
// was showing: what a renderer is asked to draw at that flush point.
#pragma once

#include <string>
#include <vector>

#include "console/cell.h"
#include "tests/support/memory_device.h"

struct Frame {
  ScreenModel screen;
  int cursorRow = 1;
  int cursorColumn = 1;   // 1..80 (the line-full state shows in column 80)
  bool cursorShown = false;
  int label = 0;          // what the driver was doing (see scripted_game.h)
  bool firstAfterMark = false;  // the first frame since the label was set
  std::string bytes;      // what our console sent for this frame
  bool cleared = false;   // clearScreen ran since the previous frame
  Cell clearBlank{};      // the blank it cleared to
};

class RecordingDevice : public MemoryDevice {
 public:
  // Keys are handed over one at a time, each only once the console waits
  // for input (it has flushed and found no key): a player who types after
  // the screen shows.
  void script(std::vector<std::string> keys);

  long readInput(unsigned char* buffer, long capacity) override;
  void waitForInput(int timeoutMs) override;
  bool writeOutput(const char* data, long length) override;

  // Labels every frame recorded from now on.
  void mark(int newLabel);

  std::vector<Frame> frames;
  int label = 0;
  size_t keysGiven = 0;

 private:
  std::vector<std::string> keys_;
  bool sawEmpty_ = false;
  bool marked_ = false;
  long emptyReads_ = 0;
};
