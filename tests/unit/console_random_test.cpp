/*
 * Checks the random numbers, the time of day and the ways a run ends. The generator keeps its
 * state in the console, so a result depends on the calls made since startConsole. Reseeding
 * replaces only part of that state, which several tests rely on. A normal end and a refused
 * argument both leave by throwing ProgramExit, so the test can catch it and still inspect the
 * screen, the key queue and the write count.
 */
#include "tests/unit/console_fixture.h"

namespace {

class Generator : public ConsoleTest {};

TEST_F(Generator, FirstValuesWithoutAReseed) {
  // Exact comparison works because the state is below 2^24, which a float holds exactly, and
  // dividing by a power of two adds no rounding.
  EXPECT_EQ(nextRandom(), 11837123 / 16777216.0f);
  EXPECT_EQ(nextRandom(), 8949370 / 16777216.0f);
  EXPECT_EQ(nextRandom(), 9722709 / 16777216.0f);
}

TEST_F(Generator, ReseedMixesTheUpperWordsOfTheDouble) {
  struct Case {
    double value;
    unsigned state;  // after the re-seed from the start state 0x050000
    unsigned next;
  };
  // The mixed word a ^ b lands in the upper 16 of the state's 24 bits: 58F5 becomes 58F500, whose
  // low byte is the 00 of the start state.
  const Case cases[] = {
      // 1.0 is 3FF0 0000 0000 0000: a = 0000, b = 3FF0.
      {1.0, 0x3FF000, 12832451},
      // 43200.5 is 40E5 1810 0000 0000: a = 1810, b = 40E5, a ^ b = 58F5.
      {43200.5, 0x58F500, 13418435},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    startConsole(device);
    reseedRandom(c.value);
    EXPECT_EQ(console.randomState, c.state);
    EXPECT_EQ(nextRandom(), static_cast<float>(c.next) / 16777216.0f);
  }
}

TEST_F(Generator, LowByteSurvivesAReseed) {
  nextRandom();  // state 11837123, low byte C3
  reseedRandom(1.0);
  EXPECT_EQ(console.randomState, 0x3FF0C3u);
}

TEST_F(Generator, SameSeedTwiceGivesDifferentNumbers) {
  reseedRandom(43200.5);
  // This draw turns the low byte from 00 into C3 (13418435 ends in C3), so the second reseed gives
  // 58F5C3 instead of 58F500.
  float first = nextRandom();
  reseedRandom(43200.5);
  EXPECT_NE(nextRandom(), first);
}

TEST_F(Generator, ValuesStayInUnitRange) {
  for (int i = 0; i < 100000; ++i) {
    float r = nextRandom();
    ASSERT_GE(r, 0.0f);
    // The largest state gives 16777215 / 16777216, which a float can hold without rounding up to
    // 1.
    ASSERT_LT(r, 1.0f);
  }
}

TEST_F(Generator, TimeOfDayInSecondsWithHundredths) {
  struct Case {
    long hundredths;
    float seconds;
  };
  // Near 86400 neighbouring floats are 1/128 second apart, so hundredths stay distinct up to the
  // last one of the day.
  const Case cases[] = {
      {0, 0.0f},
      {4320050, 43200.5f},
      {8639999, static_cast<float>(86399.99)},
      {123, static_cast<float>(1.23)},
  };
  for (const Case& c : cases) {
    device.hundredths = c.hundredths;
    EXPECT_EQ(timeOfDay(), c.seconds) << c.hundredths;
  }
}

class ProgramEnd : public ConsoleTest {};

TEST_F(ProgramEnd, EndsWithStatusZeroAfterAFlush) {
  printText("bye", false);
  try {
    endProgram();
    ADD_FAILURE() << "endProgram returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(device.writes, 1);
  EXPECT_EQ(rowText(1), padded("bye"));
}

TEST_F(ProgramEnd, PrintsNothingOfItsOwn) {
  // Sends whatever is still pending, so a later write could only come from endProgram itself.
  pollKey();
  int writes = device.writes;
  EXPECT_THROW(endProgram(), ProgramExit);
  EXPECT_EQ(device.writes, writes);
}

TEST_F(ProgramEnd, BadArgumentsAreFatal) {
  struct Case {
    const char* name;
    void (*call)();
  };
  // Most cases lie one step outside a limit: rows 1 to 25, columns 1 to 80, shown flag 0 or 1,
  // foreground 0 to 31, background 0 to 15.
  const Case cases[] = {
      {"row 0", [] { setCursor(0, 1); }},
      {"row 26", [] { setCursor(26, 1); }},
      {"column 0", [] { setCursor(1, 0); }},
      {"column 81", [] { setCursor(1, 81); }},
      {"negative row", [] { setCursor(-3, 1, 1); }},
      {"shown flag 2", [] { setCursor(1, 1, 2); }},
      {"shown flag -1", [] { setCursor(1, 1, -1); }},
      {"foreground 32", [] { setColour(32, 0); }},
      {"foreground -1", [] { setColour(-1, 0); }},
      {"background 16", [] { setColour(0, 16); }},
      {"background -1", [] { setColour(0, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    // Leaves the print position in the middle of row 5, so the message has to begin on a fresh row
    // and keep "abc" intact.
    setCursor(5, 10);
    printText("abc", false);
    // The error waits for a key before it exits; without this one the wait would end in
    // InputExhausted.
    device.type("k");
    try {
      c.call();
      ADD_FAILURE() << "the call returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(rowText(5), padded(std::string(9, ' ') + "abc"));
    EXPECT_EQ(rowText(6), padded("Illegal function call"));
    EXPECT_EQ(rowText(7), padded("Hit any key to return to system"));
    EXPECT_EQ(console.keyCount, 0);  // the key was taken
    EXPECT_GE(device.writes, 1);     // the message was shown before the wait
  }
}

TEST_F(ProgramEnd, FatalErrorWaitsForAKey) {
  // With no key scripted the device runs dry inside the wait, and that exception proves the wait
  // took place.
  EXPECT_THROW(setColour(99, 0), InputExhausted);
  EXPECT_EQ(rowText(1), padded("Illegal function call"));
}

TEST_F(ProgramEnd, InRangeArgumentsAreAccepted) {
  setCursor(25, 80, 0);
  setCursor(1, 1, 1);
  setColour(31, 15);
  setColour(0, 0);
  // A refused argument would have printed its message here.
  EXPECT_EQ(rowText(1), padded(""));
}

}  // namespace
