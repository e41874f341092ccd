/*
 * Checks how a press of F10 reaches its handler. Keys queued on the test device are noticed by the
 * next console operation, which runs the handler ahead of its own work, or keeps the press pending
 * while no handler is set or a number is being typed. The tests arm the trap first, then type, and
 * read the outcome from handlerRuns, which both handlers count up.
 */
#include <functional>
#include <string>

#include "tests/unit/console_fixture.h"

namespace {

int handlerRuns = 0;

// Like the game's exit routine: never returns.
void exitingHandler() {
  // Counted first, because endProgram leaves by throwing ProgramExit.
  ++handlerRuns;
  endProgram();
}

// Returns, so a test can see what happens after the one servicing.
void countingHandler() { ++handlerRuns; }

class F10Trap : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The count is a global, so it would otherwise carry over from the test before.
    handlerRuns = 0;
  }

  void arm(void (*handler)()) {
    armF10Trap();
    setF10Handler(handler);
  }
};

TEST_F(F10Trap, HandlerRunsInPlaceOfTheNextOperation) {
  struct Case {
    const char* name;
    std::function<void()> operation;
  };
  const Case cases[] = {
      {"setCursor", [] { setCursor(9, 9); }},
      {"setCursor shown", [] { setCursor(9, 9, 1); }},
      {"setColour", [] { setColour(1, 2); }},
      {"printText", [] { printText("x", true); }},
      {"printNumber", [] { printNumber(5); }},
      {"clearScreen", [] { clearScreen(); }},
      {"pollKey", [] { pollKey(); }},
      {"inputNumber", [] { inputNumber("?"); }},
      {"timeOfDay", [] { timeOfDay(); }},
      {"reseedRandom", [] { reseedRandom(1.0); }},
      {"nextRandom", [] { nextRandom(); }},
      {"armF10Trap", [] { armF10Trap(); }},
      {"setF10Handler", [] { setF10Handler(exitingHandler); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    handlerRuns = 0;
    arm(exitingHandler);
    setCursor(3, 4);
    // Typed only after setCursor, so that the operation under test is the one to meet the F10. The
    // 5 and the return give inputNumber a whole line, should it run after all.
    device.type(f10Bytes + "5\r");
    unsigned stateBefore = console.randomState;
    try {
      c.operation();
      ADD_FAILURE() << "the operation ran";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(handlerRuns, 1);
    // The operation itself never ran.
    expectCursor(3, 4);
    EXPECT_EQ(console.currentForeground, 7);
    // Would differ had reseedRandom or nextRandom done its work.
    EXPECT_EQ(console.randomState, stateBefore);
    EXPECT_EQ(rowText(3), padded(""));
  }
}

TEST_F(F10Trap, NeverReachesPollKey) {
  arm(countingHandler);
  device.type(f10Bytes + "a" + f10Bytes + "b");
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(pollKey(), "b");
  EXPECT_EQ(pollKey(), "");
  // The second press is swallowed too, but by then the one servicing is spent.
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(F10Trap, ServicedOnceOnly) {
  arm(countingHandler);
  device.type(f10Bytes);
  printText("a", false);
  EXPECT_EQ(handlerRuns, 1);
  device.type(f10Bytes);
  printText("b", false);
  pollKey();
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_FALSE(console.trapPending);
}

TEST_F(F10Trap, PressBeforeTheHandlerIsSetStaysPending) {
  armF10Trap();
  device.type(f10Bytes);
  nextRandom();
  EXPECT_TRUE(console.trapPending);
  setF10Handler(countingHandler);
  EXPECT_EQ(handlerRuns, 0);
  printText("x", false);
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(F10Trap, HeldWhileANumberIsTyped) {
  arm(countingHandler);
  setCursor(5, 1);
  // Typed once the line has started: the first read is inputNumber's own
  // service point.
  device.typeAfterReads(2, "x" + f10Bytes + "\r1" + f10Bytes + "2\r");
  // The line x is no number, so the prompt comes again, on row 8. There 1, F10, 2 reads as 12: the
  // press leaves no trace in the line.
  EXPECT_EQ(inputNumber("? "), 12.0f);
  EXPECT_EQ(handlerRuns, 0);
  EXPECT_EQ(rowText(5), padded("? x"));
  EXPECT_EQ(rowText(8), padded("? 12"));
  nextRandom();
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(F10Trap, PressMidDrawingRunsAtTheNextOperation) {
  arm(exitingHandler);
  device.typeAfterReads(3, f10Bytes);  // read by the third operation
  int drawn = 0;
  try {
    for (int i = 0; i < 10; ++i) {
      printText("#", false);
      ++drawn;
    }
    ADD_FAILURE() << "drawing went on";
  } catch (const ProgramExit&) {
  }
  // The third printText throws before drawn is raised, so the count stops at two.
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(F10Trap, EndProgramDoesNotService) {
  arm(exitingHandler);
  device.type(f10Bytes);
  try {
    endProgram();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(handlerRuns, 0);
}

}  // namespace
