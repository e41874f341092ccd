#include <algorithm>
#include <clocale>
#include <functional>
#include <string>

#include "tests/unit/console_fixture.h"

namespace {

class Keyboard : public ConsoleTest {};

TEST_F(Keyboard, KeysComeOutInOrderOnePerPoll) {
  device.type("ab7\r");
  device.type(std::string(1, '\x7f'));
  EXPECT_EQ(pollKey(), "a");
  EXPECT_EQ(pollKey(), "b");
  EXPECT_EQ(pollKey(), "7");
  EXPECT_EQ(pollKey(), "\r");
  EXPECT_EQ(pollKey(), "\b");
  EXPECT_EQ(pollKey(), "");
}

// An idle wait wakes for nothing but a key or a signal: the in-memory
// device lets no time pass for a wait without a limit.
TEST_F(Keyboard, EmptyPollSleepsWithoutATimeLimit) {
  EXPECT_EQ(pollKey(), "");
  EXPECT_EQ(device.waitCalls, 1);
  EXPECT_EQ(device.clockMs, 0);
}

TEST_F(Keyboard, KeyArrivingDuringTheSleepIsReturned) {
  device.typeAfterReads(2, "x");  // the read after the sleep
  EXPECT_EQ(pollKey(), "x");
}

TEST_F(Keyboard, KeyPressedWhileDrawingEndsTheNextWaitAtOnce) {
  device.typeAfterReads(2, "k");
  for (int i = 0; i < 5; ++i) printText("drawing", false);
  long long before = device.clockMs;
  EXPECT_EQ(pollKey(), "k");
  EXPECT_EQ(device.clockMs, before);
}

// More typed than the queue holds: the reads stop while it is full, and
// every key comes out in the end. One byte may complete more than one key
// (ESC ESC then a letter gives Esc and the letter at the letter), so a read
// takes no more bytes than there is room for the most keys one can give.
TEST_F(Keyboard, FullQueueDropsNothing) {
  const struct {
    const char* what;
    std::string typed;  // repeated past the queue's size
    std::string keys;   // what each repetition gives
    std::string first;  // typed once before, to shift where the queue fills
  } cases[] = {
      {"one key a byte", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz", ""},
      {"two keys at one byte", "\x1b\x1b" "a", "\x1b" "a", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startConsole(device);
    std::string typed = c.first;
    std::string expected = c.first;
    while (static_cast<int>(expected.size()) < keyQueueCapacity + 300) {
      typed += c.typed;
      expected += c.keys;
    }
    device.type(typed);
    printText("", false);  // a service point reads as much as fits
    EXPECT_LE(console.keyCount, keyQueueCapacity);
    std::string taken;
    for (std::string key = pollKey(); !key.empty(); key = pollKey()) taken += key;
    auto differ = std::mismatch(taken.begin(), taken.end(), expected.begin(), expected.end());
    EXPECT_EQ(differ.first, taken.end()) << "key " << differ.first - taken.begin() << " of "
                                         << expected.size() << " differs";
  }
}

TEST_F(Keyboard, KeysWithoutACharacterAreZeroAndScanCode) {
  device.type("\x1b[A");
  device.type(f10Bytes);  // an ordinary key before the trap is armed
  EXPECT_EQ(pollKey(), std::string("\0\x48", 2));
  EXPECT_EQ(pollKey(), std::string("\0\x44", 2));
}

// Outside UTF-8 a byte above 127 is a character of the locale's own set; in
// the C locale none is, so UTF-8's two bytes for e acute type nothing.
TEST_F(Keyboard, OutsideUtf8BytesAboveAsciiAreReadInTheLocalesCharset) {
  std::setlocale(LC_CTYPE, "C");
  device.terminal.utf8 = false;
  startConsole(device);
  device.type("\xc3\xa9" "a");
  EXPECT_EQ(pollKey(), "a");

  device.terminal.utf8 = true;
  startConsole(device);
  device.type("\xc3\xa9");
  EXPECT_EQ(pollKey(), "\x82");
}

TEST_F(Keyboard, LoneEscIsReturnedAfterItsWait) {
  device.type("\x1b");
  EXPECT_EQ(pollKey(), "\x1b");
  EXPECT_LE(device.clockMs, 50);
}

// The Esc was read while drawing, and the drawing outlasted its wait: the
// next wait has no time to give it, and must not wait for ever (the Esc
// would then be held until the next key, which lands on the next screen).
TEST_F(Keyboard, LoneEscReadLateIsReturnedWithoutWaitingForAKey) {
  device.type("\x1b");
  printText("", false);  // a service point reads the Esc; it is held
  device.clockMs += 500;
  EXPECT_EQ(pollKey(), "\x1b");
  EXPECT_EQ(device.lastWaitLimitMs, 0);
}

class Flushing : public ConsoleTest {};

TEST_F(Flushing, EveryKeyLookSendsWhatChangedAndNothingElse) {
  printText("hello", false);
  EXPECT_EQ(device.writes, 0);  // printing alone sends nothing
  pollKey();
  EXPECT_EQ(device.writes, 1);
  pollKey();
  EXPECT_EQ(device.writes, 1);  // nothing changed: nothing sent
  std::string sent = device.output;
  printText("x", false);
  pollKey();
  EXPECT_EQ(device.writes, 2);
  EXPECT_GT(device.output.size(), sent.size());
}

TEST_F(Flushing, RepaintRequestSendsTheScreenAgain) {
  printText("hello", false);
  pollKey();
  device.repaintRequest = true;
  pollKey();
  EXPECT_EQ(device.writes, 2);
  EXPECT_FALSE(device.repaintRequest);
}

TEST_F(Flushing, LostTerminalEndsTheProcess) {
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"write fails", [] { pollKey(); }},
      {"read fails", [] { printText("", false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    device.gone = true;
    try {
      c.act();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 129);
    }
  }
}

}  // namespace

namespace {

// The answers to the take-over's questions reach the device, which gives the
// cursor back with them; they are never keys, and each goes on once.
TEST_F(Keyboard, TerminalAnswersGoToTheDeviceNotTheGame) {
  device.type("\x1bP1$r2 q\x1b\\");
  EXPECT_EQ(pollKey(), "");
  EXPECT_EQ(device.answers, 1);
  EXPECT_EQ(device.answeredCursorStyle, 2);
  EXPECT_EQ(device.answeredCursorColour, "");

  device.type("7\x1b]12;rgb:ffff/0000/0000\x07");
  EXPECT_EQ(pollKey(), "7");
  EXPECT_EQ(pollKey(), "");
  EXPECT_EQ(device.answers, 2);
  EXPECT_EQ(device.answeredCursorStyle, 2);
  EXPECT_EQ(device.answeredCursorColour, "rgb:ffff/0000/0000");

  device.type("8");
  EXPECT_EQ(pollKey(), "8");
  EXPECT_EQ(device.answers, 2);
}

}  // namespace
