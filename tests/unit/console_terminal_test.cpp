// The console draws for the terminal its device describes.
#include <string>

#include "console/encoder.h"
#include "tests/support/terminal_kinds.h"
#include "tests/support/vt_screen.h"
#include "tests/unit/console_fixture.h"

namespace {

class ConsoleTerminal : public ConsoleTest {};

// A picture with what differs between terminals: bright and dark
// foregrounds, the three blocks, clears in a colour, a scroll.
void drawPicture() {
  setColour(14, 1);
  clearScreen();
  printText("Word search", true);
  setColour(9, 0);
  printText("\xB0\xB1\xDB bright", false);
  setColour(1, 0);
  printText(" dark", true);
  pollKey();
  setColour(7, 4);
  clearScreen();
  setCursor(25, 70);
  printText("\xDB\xDB bottom", false);
  setCursor(12, 1);
  for (int i = 0; i < 15; ++i) printText("line", true);
  setCursor(5, 5, 1);
}

TEST_F(ConsoleTerminal, PictureAfterEveryFlushIsTheModel) {
  for (const TerminalKind& kind : terminalKinds()) {
    SCOPED_TRACE(kind.what);
    device.terminal = kind.terminal;
    startConsole(device);
    device.output.clear();
    VtScreen terminal(kind.terminal);
    TerminalDescription asked = kind.terminal;
    asked.parsesStringSequences = false;  // the emulator knows no string sequences
    char room[controlBytesCapacity];
    terminal.feed(std::string_view(room, static_cast<size_t>(takeOverBytes(asked, room))));

    drawPicture();
    pollKey();
    terminal.feed(device.output);
    ScreenModel expected;
    expectedPicture(kind.terminal, console.screen, expected);
    std::string difference;
    EXPECT_TRUE(terminal.showsModel(expected, &difference)) << difference;
    EXPECT_EQ(terminal.errors, "");
    EXPECT_EQ(terminal.cursorRow, 5);
    EXPECT_EQ(terminal.cursorColumn, 5);
    if (!kind.terminal.utf8) {
      for (char c : device.output) EXPECT_LT(static_cast<unsigned char>(c), 128);
    }
  }
}

}  // namespace
