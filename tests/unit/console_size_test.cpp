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
    size_t at = device.output.rfind("this terminal is");
    if (at == std::string::npos) return device.output;
    at = device.output.find('\x1b', at);
    return at == std::string::npos ? std::string() : device.output.substr(at);
  }

  void expectRepaintedFromModel() const {
    VtScreen terminal;
    terminal.feed(afterLastMessage());
    std::string difference;
    EXPECT_TRUE(terminal.showsModel(console.screen, &difference)) << difference;
    EXPECT_EQ(terminal.errors, "");
  }
};

TEST_F(TerminalSize, MessageSaysBothSizesCentred) {
  struct Case {
    int rows, columns;
    std::string expected;  // the message rows, each after its cursor move
  };
  const Case cases[] = {
      {20, 60, "\x1b[10;6Hwordsearch needs 80 x 25; this terminal is 60 x 20"},
      {25, 79, "\x1b[13;15Hwordsearch needs 80 x 25; this terminal is 79 x 25"},
      {24, 80, "\x1b[12;16Hwordsearch needs 80 x 25; this terminal is 80 x 24"},
      // Exactly as wide as the terminal: still one row.
      {20, 50, "\x1b[10;1Hwordsearch needs 80 x 25; this terminal is 50 x 20"},
      // Too narrow for one row: two rows, each centred.
      {10, 30, "\x1b[4;3Hwordsearch needs 80 x 25;\x1b[5;4Hthis terminal is 30 x 10"},
      // Too narrow even for that: cut at the edge.
      {3, 10, "\x1b[1;1Hwordsearch\x1b[2;1Hthis termi"},
      {1, 40, "\x1b[1;1Hwordsearch needs 80 x 25; this terminal "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    startConsole(device);
    device.output.clear();
    device.rows = c.rows;
    device.columns = c.columns;
    device.resizeAfterWaits(3, 25, 80);
    pollKey();
    EXPECT_NE(device.output.find("\x1b[2J" + c.expected), std::string::npos);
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

  EXPECT_NE(device.output.find("this terminal is 60 x 20"), std::string::npos);
  EXPECT_NE(device.output.find("this terminal is 30 x 10"), std::string::npos);
  EXPECT_EQ(std::memcmp(before, console.screen, sizeof before), 0);
  expectCursor(7, 9);
  expectRepaintedFromModel();
}

TEST_F(TerminalSize, LargerTerminalNeedsNoWait) {
  device.rows = 50;
  device.columns = 200;
  drawSomething();
  device.type("x");
  EXPECT_EQ(pollKey(), "x");
  EXPECT_EQ(device.output.find("this terminal is"), std::string::npos);
  expectRepaintedFromModel();
}

TEST_F(TerminalSize, WaitInsideLineInputKeepsTheTypedLine) {
  device.type("1");
  device.rows = 24;
  device.typeAfterReads(4, "2\r");
  device.resizeAfterWaits(6, 25, 80);
  EXPECT_EQ(inputNumber("?"), 12.0f);
  EXPECT_NE(device.output.find("this terminal is 80 x 24"), std::string::npos);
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
