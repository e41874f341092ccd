// Sending the screen model to the terminal.
#include <algorithm>

#include "console/console_state.h"
#include "console/device.h"

namespace {
char renderBuffer[Renderer::maxRenderBytes];

// The status a process gets when its terminal hangs up.
constexpr int terminalGoneStatus = 129;
}  // namespace

void flushOutput() {
  Device& device = *console.device;
  if (device.takeRepaintRequest()) console.renderer.invalidate();
  // In the line-full state the cursor shows in column 80.
  int column = std::min(console.printColumn, 80);
  bool shown = console.cursorVisible || console.lineInputWaiting;
  long length = console.renderer.render(console.screen, console.printRow, column, shown,
                                        renderBuffer);
  if (length == 0) return;
  if (!device.writeOutput(renderBuffer, length)) device.endProcess(terminalGoneStatus);
}
