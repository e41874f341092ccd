// The console tells its renderer about every clearScreen, which may then
// erase the terminal instead of sending blank cells. A second renderer fed
// the recorded frames needs the same hint, so the benchmark links with
// --wrap for clearScreen and notes each call the game makes.
#include "bench/recording_device.h"
#include "console/console_state.h"

// The names the linker gives --wrap, reserved as they are.
extern "C" void __real__Z11clearScreenv();  // NOLINT(bugprone-reserved-identifier)

namespace {
bool clearedSinceWrite = false;
Cell clearBlank{};
}  // namespace

extern "C" void __wrap__Z11clearScreenv() {  // NOLINT(bugprone-reserved-identifier)
  __real__Z11clearScreenv();
  clearedSinceWrite = true;
  clearBlank = console.screen[0][0];
}

bool takeClearHint(Cell& blank) {
  bool cleared = clearedSinceWrite;
  clearedSinceWrite = false;
  blank = clearBlank;
  return cleared;
}
