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

// Every device's endProcess ends the process (or, in tests, throws); g++
// does not take [[noreturn]] from a virtual call, so the abort, never
// reached, stands for that promise.
[[noreturn]] void endWith(int status) {
  console.device->endProcess(status);
  std::abort();
}
}  // namespace

void endProgram() {
  flushFinalOutput();
  endWith(0);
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
  flushFinalOutput();
  endWith(illegalCallStatus);
}
