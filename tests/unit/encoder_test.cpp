// The take-over and give-back byte strings, per kind of terminal.
#include "console/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/terminal_kinds.h"

namespace {

// The length comes from the returned count, not from a terminating zero, so the comparison covers
// exactly the bytes written.
std::string takeOver(const TerminalDescription& t) {
  char room[controlBytesCapacity];
  long n = takeOverBytes(t, room);
  return std::string(room, static_cast<size_t>(n));
}

// Left out, answers stands for a terminal that replied to neither question, and the give-back
// falls back on the description.
std::string giveBack(const TerminalDescription& t, const TerminalAnswers& answers = {}) {
  char room[controlBytesCapacity];
  long n = giveBackBytes(t, answers, room);
  return std::string(room, static_cast<size_t>(n));
}

TerminalDescription withAlternateScreen() {
  TerminalDescription t = xtermLikeDescription();
  setControl(t.enterAlternateScreen, "\x1b[?1049h");
  setControl(t.leaveAlternateScreen, "\x1b[?1049l");
  return t;
}

// With both cursor strings empty and string sequences off, nothing about the cursor's shape or
// colour may be asked, set or given back. The line-drawing strings are filled in even though utf8
// stays as it was: they must go unused until a test turns utf8 off.
TerminalDescription linuxConsole() {
  TerminalDescription t = xtermLikeDescription();
  t.colours = 8;
  t.underlineCursor = ControlString{};
  t.ownCursor = ControlString{};
  t.parsesStringSequences = false;
  // ESC ) 0 puts the line-drawing set in G1; the bytes 0x0E and 0x0F then shift into it and back
  // out.
  setControl(t.enableLineDrawing, "\x1b)0");
  setControl(t.startLineDrawing, "\x0e");
  setControl(t.endLineDrawing, "\x0f");
  t.fullBlockAcs = '0';
  return t;
}

// First the question for the cursor's shape, then the one for its colour. A terminal that is not
// asked its shape gets the second alone.
const std::string asks = "\x1bP$q q\x1b\\" "\x1b]12;?\x07";
// Follows the questions in each expected string: set earlier, this grey would be what the terminal
// reports as its own colour.
const std::string greyCursor = "\x1b]12;rgb:aa/aa/aa\x07";

TEST(TakeOver, BytesPerTerminal) {
  TerminalDescription eightColours = xtermLikeDescription();
  eightColours.colours = 8;
  TerminalDescription linuxLatin1 = linuxConsole();
  linuxLatin1.utf8 = false;
  TerminalDescription screenLike = eightColours;
  screenLike.asksCursorShape = false;
  const struct {
    const char* what;
    TerminalDescription terminal;
    std::string expected;
  } cases[] = {
      {"xterm-like, no alternate screen", xtermLikeDescription(),
       "\x1b[?7l\x1b[?25l" + asks + greyCursor},
      {"xterm-like with the alternate screen", withAlternateScreen(),
       "\x1b[?1049h\x1b[?7l\x1b[?25l" + asks + greyCursor},
      {"8 colours: the same", eightColours, "\x1b[?7l\x1b[?25l" + asks + greyCursor},
      {"GNU screen's kind: the colour asked and set, the shape not asked", screenLike,
       "\x1b[?7l\x1b[?25l\x1b]12;?\x07" + greyCursor},
      {"Linux console in UTF-8: nothing asked, no line-drawing set", linuxConsole(),
       "\x1b[?7l\x1b[?25l"},
      {"Linux console outside UTF-8: the line-drawing set enabled", linuxLatin1,
       "\x1b)0\x1b[?7l\x1b[?25l"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(takeOver(c.terminal), c.expected);
    // Coming back after a stop has to repeat the whole take-over, as the terminal was handed back
    // in between.
    char room[controlBytesCapacity];
    EXPECT_EQ(std::string(room, static_cast<size_t>(afterContinueBytes(c.terminal, room))),
              c.expected);
  }
}

TEST(GiveBack, BytesPerTerminal) {
  TerminalDescription linuxLatin1 = linuxConsole();
  linuxLatin1.utf8 = false;
  // Shape 1 has to come back as ESC [ 1 q, and the colour inside an OSC 12 with its text
  // unchanged.
  const TerminalAnswers answered{1, "rgb:0000/ffff/0000"};
  // Erased in the default colours first; then the modes left in the
  // reverse of the take-over's order: colour, shape, shown, autowrap, rmacs,
  // rmcup.
  const std::string erased = "\x1b[0m\x1b[2J\x1b[H";
  const std::string shownWrapping = "\x1b[?25h\x1b[?7h";
  // Resets the cursor to the terminal's own colour; expected wherever string sequences are
  // understood but no usable colour was answered.
  const std::string ownColour = "\x1b]112\x1b\\";
  const std::string answeredColour = "\x1b]12;rgb:0000/ffff/0000\x07";
  const struct {
    const char* what;
    TerminalDescription terminal;
    // A shape of -1 means no answer and leads to the description's ownCursor, here ESC [ 2 q. Zero
    // is a real answer, so a test for nonzero would lose it.
    TerminalAnswers answers;
    std::string expected;
  } cases[] = {
      {"no alternate screen, no answers: Se, OSC 112", xtermLikeDescription(), {},
       erased + ownColour + "\x1b[2 q" + shownWrapping},
      {"the answered shape and colour", xtermLikeDescription(), answered,
       erased + answeredColour + "\x1b[1 q" + shownWrapping},
      {"a shape answered as 0 is given back as 0, not as Se", xtermLikeDescription(), {0, ""},
       erased + ownColour + "\x1b[0 q" + shownWrapping},
      {"alternate screen: erased all the same (a terminal may ignore smcup), rmcup last",
       withAlternateScreen(), answered,
       erased + answeredColour + "\x1b[1 q" + shownWrapping + "\x1b[?1049l"},
      {"a colour answer that is not plain text is not sent back", xtermLikeDescription(),
       {-1, "red\x07\x1b[2J"}, erased + ownColour + "\x1b[2 q" + shownWrapping},
      {"Linux console: no shape, no string sequences, even if something answered",
       linuxConsole(), answered, erased + shownWrapping},
      {"Linux console outside UTF-8: out of the line-drawing set", linuxLatin1, {},
       erased + shownWrapping + "\x0f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(giveBack(c.terminal, c.answers), c.expected);
    char room[controlBytesCapacity];
    // A stop has to leave the terminal just as the end of the program does, so the same table
    // serves both.
    long n = beforeStopBytes(c.terminal, c.answers, room);
    EXPECT_EQ(std::string(room, static_cast<size_t>(n)), c.expected);
  }
}

// The give-back never asks for a blinking block unless Se is that.
TEST(GiveBack, NeverTheDefaultShapeUnlessSeSaysSo) {
  EXPECT_EQ(giveBack(xtermLikeDescription()).find("\x1b[0 q"), std::string::npos);
  TerminalDescription zeroSe = xtermLikeDescription();
  // The fallback shape is copied from the description, so a 0 there is sent as it stands.
  setControl(zeroSe.ownCursor, "\x1b[0 q");
  EXPECT_NE(giveBack(zeroSe).find("\x1b[0 q"), std::string::npos);
}

// The renderer's bound on a render and its pricing of gaps take no colour
// change to be longer than longestColourChange: from any pen, to any cell.
TEST(Encoder, NoColourChangeIsLongerThanItsLongest) {
  for (const TerminalKind& kind : terminalKinds()) {
    SCOPED_TRACE(kind.what);
    Encoder encoder(kind.terminal);
    // The loops make 155,520 combinations of pen and cell for one terminal, so only the longest is
    // kept and checked once at the end.
    int longest = 0;
    for (int bold : {-1, 0, 1})
      for (int reverse : {-1, 0, 1})
        for (int foreground : {-1, 0, 7, 8, 15})
          for (int background = -1; background < 8; ++background)
            for (int code : {int{' '}, int{'x'}, 219})
              for (int fg = 0; fg < 16; ++fg)
                for (int bg = 0; bg < 8; ++bg) {
                  // A new pen for each cell, so that no measurement depends on what an earlier one
                  // may have left in it.
                  Pen pen;
                  pen.bold = bold;
                  pen.reverse = reverse;
                  pen.foreground = foreground;
                  pen.background = background;
                  // The three codes differ in what they show: a blank only its background, 219
                  // only its foreground, a letter both.
                  Cell cell{static_cast<unsigned char>(code), static_cast<unsigned char>(fg),
                            static_cast<unsigned char>(bg)};
                  longest = std::max(longest, encoder.colours(pen, cell).length);
                }
    // An upper bound is enough for the callers; the longest change need not reach it.
    EXPECT_LE(longest, encoder.longestColourChange());
  }
}

// A buffer too small is filled to its end and never past it.
TEST(GiveBack, CutAtTheEndOfASmallBuffer) {
  // Eight zeroed bytes of which only six are handed over: the last two show any write past the
  // end.
  char room[8] = {};
  EXPECT_EQ(giveBackBytes(withAlternateScreen(), {}, std::span<char>(room, 6)), 6);
  // The reset ESC [ 0 m takes four bytes, which leaves two for the start of the erase. The cut may
  // thus fall inside a sequence, and the returned 6 counts the bytes written, not those wanted.
  EXPECT_EQ(std::string(room, 6), std::string("\x1b[0m\x1b[", 6));
  EXPECT_EQ(room[6], 0);
  EXPECT_EQ(room[7], 0);
}

}  // namespace
