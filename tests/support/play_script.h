// Test helpers for the puzzle play: key sequences computed from the answer
// table, a device that plays a script of steps, and readers of the screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/generator.h"
#include "tests/support/key_bytes.h"
#include "tests/support/memory_device.h"
#include "puzzle/puzzle_state.h"

// Keys that walk the selection cursor from one grid cell to another with
// the straight moves 8, 2, 4 and 6, never leaving the grid.
std::string movesBetween(int fromRow, int fromColumn, int toRow, int toColumn);

// A whole selection from the start cell (1, 1): walk, Enter, walk, Enter.
std::string selectionKeys(int firstRow, int firstColumn, int lastRow, int lastColumn);
std::string selectionKeys(const AnswerEntry& entry);          // first to last
std::string reversedSelectionKeys(const AnswerEntry& entry);  // last to first

// A player at the keyboard: whenever the program waits for a key with
// nothing left to read, the next step runs: first its look at the screen
// (checks on the model), then its keys are typed. With no steps left it
// behaves as a plain MemoryDevice (which gives up once input runs dry).
class ScriptedPlayer : public MemoryDevice {
 public:
  struct Step {
    std::function<void()> look;  // may be empty
    std::string keys;
  };
  void then(std::string keys) { steps_.push_back(Step{{}, std::move(keys)}); }
  void then(std::function<void()> look, std::string keys) {
    steps_.push_back(Step{std::move(look), std::move(keys)});
  }
  int stepsLeft() const { return static_cast<int>(steps_.size() - next_); }

  long readInput(unsigned char* buffer, long capacity) override;
  void waitForInput(int timeoutMs) override;

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool lastReadEmpty_ = false;
};

// The colour number a generator state gives on the victory screen.
int bandColour(unsigned state);
