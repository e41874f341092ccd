/*
 * Plays a scripted player and records what the console shows at each write. Waiting for input arms
 * the next key, readInput hands it over and disarms, and writeOutput stores the bytes beside a
 * copy of the global console state. Time is simulated by adding up the waits.
 */
#include "bench/recording_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "console/console_state.h"

namespace {
// Empty polls in a row, once the script is spent, before giving up: the game
// is then waiting for a key the script does not have.
constexpr long emptyReadLimit = 1000000;
}  // namespace

void RecordingDevice::script(std::vector<std::string> keys) {
  keys_ = std::move(keys);
  keysGiven = 0;
  sawEmpty_ = false;
}

long RecordingDevice::readInput(unsigned char* buffer, long capacity) {
  ++readCalls;
  if (sawEmpty_ && keysGiven < keys_.size()) {
    const std::string& key = keys_[keysGiven];
    long n = std::min<long>(capacity, static_cast<long>(key.size()));
    std::memcpy(buffer, key.data(), static_cast<size_t>(n));
    ++keysGiven;
    sawEmpty_ = false;
    emptyReads_ = 0;
    return n;
  }
  // Reads and waits share this counter, so a game stuck in either ends with an exception instead
  // of looping forever.
  if (keysGiven == keys_.size() && ++emptyReads_ > emptyReadLimit) throw InputExhausted{};
  return 0;
}

void RecordingDevice::waitForInput(int timeoutMs) {
  if (timeoutMs > 0) clockMs += timeoutMs;
  sawEmpty_ = true;
  if (keysGiven == keys_.size() && ++emptyReads_ > emptyReadLimit) throw InputExhausted{};
}

void RecordingDevice::mark(int newLabel) {
  label = newLabel;
  // Stays set until the next write, which alone carries firstAfterMark.
  marked_ = true;
}


bool RecordingDevice::writeOutput(const char* data, long length) {
  ++writes;
  Frame& frame = frames.emplace_back();
  std::memcpy(frame.screen, console.screen, sizeof frame.screen);
  frame.cursorRow = console.printRow;
  // A full line leaves the print column past the edge, so 81 is recorded as 80.
  frame.cursorColumn = std::min(console.printColumn, screenColumns);
  frame.cursorShown = console.cursorVisible || console.lineInputWaiting;
  frame.label = label;
  frame.firstAfterMark = marked_;
  marked_ = false;
  frame.cleared = console.renderer.lastRenderCleared(frame.clearBlank);
  frame.bytes.assign(data, static_cast<size_t>(length));
  return true;
}
