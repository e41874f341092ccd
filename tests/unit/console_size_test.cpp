// A terminal smaller than the screen, and a terminal that goes away.
#include <cstring>
#include <functional>
#include <string>

#include "tests/support/vt_screen.h"
#include "tests/unit/console_fixture.h"

namespace {

int handlerRuns = 0;

void exitingHandler() {
  ++handlerRuns;
  clearScreen();
  setColour(7, 0);
  endProgram();
}

class TerminalSize : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    handlerRuns = 0;
  }

  // A picture that differs from a blank screen in every row.
  static void drawSomething() {
    setColour(14, 1);
    clearScreen();
    for (int row = 1; row <= 25; ++row) {
      setCursor(row, row);
      printText("row text", false);
    }
  }

  // What the output after the last size message makes a terminal show.
  std::string afterLastMessage() const {
    size_t at = device.output.rfind(", or F10");
    if (at == std::string::npos) return device.output;
    at = device.output.find('\x1b', at);
    return at == std::string::npos ? std::string() : device.output.substr(at);
  }

  static bool shown(const std::string& output, const std::string& text) {
    return output.find(text) != std::string::npos;
  }

  static int count(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
      ++n;
    return n;
  }

  void expectRepaintedFromModel() const {
    VtScreen terminal;
    terminal.feed(afterLastMessage());
    std::string difference;
    EXPECT_TRUE(terminal.showsModel(console.screen, &difference)) << difference;
    EXPECT_EQ(terminal.errors, "");
  }
};

// One line, the longest that fits, centred on the middle row; cut at the
// edge where even the shortest does not fit.
TEST_F(TerminalSize, MessageSaysWhatToDoInOneLineThatFits) {
  struct Case {
    int rows, columns;
    std::string expected;  // the message after its cursor move
  };
  const Case cases[] = {
      {24, 80, "\x1b[12;4Hwordsearch needs 80 x 25: make the window taller, or F10 / Ctrl+C to leave"},
      {20, 100, "\x1b[10;14Hwordsearch needs 80 x 25: make the window taller, or F10 / Ctrl+C to leave"},
      {25, 79, "\x1b[13;4Hwordsearch needs 80 x 25: make the window wider, or F10 / Ctrl+C to leave"},
      {25, 60, "\x1b[13;7HMake the window wider, or F10 / Ctrl+C to leave"},
      // Exactly as wide as the terminal: still that form.
      {25, 47, "\x1b[13;1HMake the window wider, or F10 / Ctrl+C to leave"},
      {20, 60, "\x1b[10;2HMake the window taller and wider, or F10 / Ctrl+C to leave"},
      {10, 30, "\x1b[5;4HTaller and wider, or F10"},
      {3, 10, "\x1b[2;1HTaller and"},
      {1, 40, "\x1b[1;9HTaller and wider, or F10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    startConsole(device);
    device.output.clear();
    device.rows = c.rows;
    device.columns = c.columns;
    device.resizeAfterWaits(3, 25, 80);
    pollKey();
    EXPECT_TRUE(shown(device.output, "\x1b[2J" + c.expected));
  }
}

// A terminal too small is asked once to grow, to 25 rows and 80 columns at
// least: a taller or wider one keeps its own. The request comes again only
// when the terminal is too small again after it had room.
TEST_F(TerminalSize, AsksOnceToGrowKeepingWhatIsLarger) {
  struct Case {
    int rows, columns;
    std::string asked;
  };
  const Case cases[] = {
      {24, 80, "\x1b[8;25;80t"},
      {20, 60, "\x1b[8;25;80t"},
      {20, 120, "\x1b[8;25;120t"},
      {40, 60, "\x1b[8;40;80t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    startConsole(device);
    device.output.clear();
    device.rows = c.rows;
    device.columns = c.columns;
    device.resizeAfterWaits(4, 10, 30);  // smaller still: not asked again
    device.resizeAfterWaits(8, 25, 80);
    pollKey();
    EXPECT_EQ(count(device.output, "\x1b[8;"), 1);
    EXPECT_TRUE(shown(device.output, c.asked));
    EXPECT_LT(device.output.find(c.asked), device.output.find(", or F10"));
  }
  // Too small again later: asked again.
  device.output.clear();
  device.rows = 24;
  device.repaintRequest = true;
  device.resizeAfterWaits(4, 25, 80);
  pollKey();
  EXPECT_EQ(count(device.output, "\x1b[8;25;80t"), 1);
  EXPECT_EQ(device.sizeRequests, 5);
}

// A terminal that takes the request: no size message, the picture at once.
TEST_F(TerminalSize, TerminalThatGrowsShowsThePictureWithoutTheMessage) {
  device.rows = 24;
  device.growsWhenAsked = true;
  drawSomething();
  device.type("a");
  EXPECT_EQ(pollKey(), "a");
  EXPECT_FALSE(shown(device.output, ", or F10"));
  EXPECT_EQ(device.rows, 25);
  VtScreen terminal;
  terminal.feed(device.output);
  EXPECT_EQ(terminal.askedRows, 25);
  std::string difference;
  EXPECT_TRUE(terminal.showsModel(console.screen, &difference)) << difference;
}

// At the end the player's size is asked back, only where the request is
// what changed it: the terminal still has the size asked. (A terminal that
// ignored the request and was then made exactly 80 x 25 by hand is asked
// too, and ignores that as well.)
TEST_F(TerminalSize, EndGivesThePlayersSizeBackOnlyWhereTheRequestChangedIt) {
  struct Case {
    const char* name;
    bool grows;
    int laterRows, laterColumns;  // the player's resize after the request; 0: none
    bool givenBack;
  };
  const Case cases[] = {
      {"grew", true, 0, 0, true},
      {"ignored the request, made taller by hand", false, 26, 80, false},
      {"grew, then the player made it bigger", true, 30, 90, false},
      {"grew, then the player made it wider", true, 25, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    device.rows = 24;
    device.columns = 80;
    device.growsWhenAsked = c.grows;
    if (!c.grows) device.resizeAfterWaits(3, c.laterRows, c.laterColumns);
    drawSomething();
    pollKey();
    if (c.grows && c.laterRows != 0) {
      device.rows = c.laterRows;
      device.columns = c.laterColumns;
      device.repaintRequest = true;
    }
    device.output.clear();
    EXPECT_THROW(endProgram(), ProgramExit);
    EXPECT_EQ(shown(device.output, "\x1b[8;24;80t"), c.givenBack) << device.output;
  }
}

TEST_F(TerminalSize, WaitsAtStartThenPaintsTheWholeScreen) {
  device.rows = 20;
  device.columns = 60;
  drawSomething();
  device.type("ab");
  device.resizeAfterWaits(5, 25, 80);
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(device.waitCalls, 5);  // waited until the resize, though keys were queued
  expectRepaintedFromModel();
  EXPECT_EQ(pollKey(), "b");
}

TEST_F(TerminalSize, ShrinkingMidRunWaitsAndLeavesTheStateAlone) {
  drawSomething();
  setCursor(7, 9, 1);
  pollKey();
  ScreenModel before;
  std::memcpy(before, console.screen, sizeof before);

  // Shrink, a key typed while small, another shrink, then big again.
  device.rows = 20;
  device.columns = 60;
  device.repaintRequest = true;
  device.typeAfterReads(3, "k");
  device.resizeAfterWaits(4, 10, 30);
  device.resizeAfterWaits(8, 25, 80);
  device.output.clear();
  EXPECT_EQ(pollKey(), "k");

  EXPECT_TRUE(shown(device.output, "Make the window taller and wider"));
  EXPECT_TRUE(shown(device.output, "Taller and wider, or F10"));
  EXPECT_EQ(std::memcmp(before, console.screen, sizeof before), 0);
  expectCursor(7, 9);
  expectRepaintedFromModel();
}

// A repaint asked for while the message shows (the game continued after a
// stop, which left the screen blank) draws the message again.
TEST_F(TerminalSize, MessageDrawnAgainAfterARepaintRequest) {
  device.rows = 24;
  device.resizeAfterWaits(3, 24, 80);  // no new size, only the request
  device.resizeAfterWaits(6, 25, 80);
  pollKey();
  EXPECT_EQ(count(device.output, "make the window taller"), 2);
  EXPECT_EQ(device.sizeRequests, 1);
}

TEST_F(TerminalSize, LargerTerminalNeedsNoWait) {
  device.rows = 50;
  device.columns = 200;
  drawSomething();
  device.type("x");
  EXPECT_EQ(pollKey(), "x");
  EXPECT_FALSE(shown(device.output, ", or F10"));
  EXPECT_EQ(device.sizeRequests, 0);
  expectRepaintedFromModel();
}

TEST_F(TerminalSize, WaitInsideLineInputKeepsTheTypedLine) {
  device.type("1");
  device.rows = 24;
  device.typeAfterReads(4, "2\r");
  device.resizeAfterWaits(6, 25, 80);
  EXPECT_EQ(inputNumber("?"), 12.0f);
  EXPECT_TRUE(shown(device.output, "make the window taller"));
}

// The size wait takes no keys, so it reads on past a full queue: keys that
// do not fit are dropped, and F10 behind them still reaches the trap.
TEST_F(TerminalSize, PasteLargerThanTheQueueKeepsTheFirstKeysAndLetsF10Through) {
  std::string typed;
  for (int i = 0; i < keyQueueCapacity + 500; ++i) typed += static_cast<char>('a' + i % 26);
  struct Case {
    const char* name;
    bool f10After;
  };
  for (const Case& c : {Case{"paste alone", false}, Case{"F10 after the paste", true}}) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    handlerRuns = 0;
    armF10Trap();
    setF10Handler(exitingHandler);
    device.type(typed);
    if (c.f10After) device.type(f10Bytes);
    device.rows = 20;
    device.resizeAfterWaits(3, 25, 80);
    std::string taken;
    try {
      for (std::string key = pollKey(); !key.empty(); key = pollKey()) taken += key;
      EXPECT_FALSE(c.f10After) << "F10 never reached the trap";
    } catch (const ProgramExit& exit) {
      EXPECT_TRUE(c.f10After);
      EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(handlerRuns, c.f10After ? 1 : 0);
    if (!c.f10After) {
      EXPECT_EQ(taken, typed.substr(0, keyQueueCapacity));
    }
  }
}

TEST_F(TerminalSize, F10EndsTheRunWhileTheMessageShows) {
  struct Case {
    const char* name;
    std::function<void()> wait;
  };
  const Case cases[] = {
      {"key wait", [] { pollKey(); }},
      {"typed line", [] { inputNumber("?"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    handlerRuns = 0;
    armF10Trap();
    setF10Handler(exitingHandler);
    drawSomething();
    device.output.clear();
    device.rows = 20;
    device.typeAfterReads(3, f10Bytes);
    try {
      c.wait();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(handlerRuns, 1);
    // The end gives the terminal back at once: the size message erased, no
    // picture drawn into a terminal too small for it.
    const std::string erase = "\x1b[0m\x1b[2J\x1b[H";
    ASSERT_GE(device.output.size(), erase.size());
    EXPECT_EQ(device.output.substr(device.output.size() - erase.size()), erase);
    EXPECT_EQ(device.output.find("row text"), std::string::npos);
  }
}

TEST_F(TerminalSize, StaysWaitingWhileTooSmall) {
  device.rows = 20;
  drawSomething();
  device.type("abc");
  EXPECT_THROW(pollKey(), InputExhausted);  // still waiting when the script ran dry
  EXPECT_EQ(device.output.find("row text"), std::string::npos);
  EXPECT_EQ(console.keyCount, 3);
}

class HangUp : public ConsoleTest {};

// Every place that reads the terminal ends the run when it has gone.
TEST_F(HangUp, EveryReadEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void(MemoryDevice&)> setUp;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"key wait", [](MemoryDevice&) {}, [] { for (;;) pollKey(); }},
      {"typed line", [](MemoryDevice& d) { d.type("12"); }, [] { inputNumber("?"); }},
      {"size wait", [](MemoryDevice& d) { d.rows = 10; }, [] { pollKey(); }},
      {"fatal error's key wait", [](MemoryDevice&) {}, [] { setCursor(26, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    c.setUp(device);
    device.hangUpAfterReads(4);
    try {
      c.act();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 129);
    }
  }
}

TEST_F(HangUp, FailedWriteOfTheSizeMessageEndsTheRun) {
  device.rows = 10;
  device.gone = true;
  try {
    flushOutput();
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 129);
  }
}

}  // namespace
