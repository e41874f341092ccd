// The end of the program, normal and fatal.
#include <cstdlib>

#include "console/console.h"
#include "console/console_internal.h"
#include "console/console_state.h"
#include "console/device.h"

namespace {
// A bad argument is a programming error, so its exit status differs from
// the normal end's 0.
constexpr int illegalCallStatus = 1;
}  // namespace

void endProgram() {
  flushOutput();
  console.device->endProcess(0);
  std::abort();  // a device's endProcess never returns
}

void illegalFunctionCall() {
  if (console.printColumn != 1) lineEnd();
  printLine("Illegal function call", true);
  printLine("Hit any key to return to system", false);
  // Any key ends the wait, F10 included once the trap has taken it.
  bool pendingBefore = console.trapPending;
  Key key;
  flushOutput();
  while (!takeKey(key) && console.trapPending == pendingBefore) {
    waitForKeyboard();
  }
  flushOutput();
  console.device->endProcess(illegalCallStatus);
  std::abort();
}
