/*
 * Checks typed numbers at two levels: parseNumber on bare strings, then inputNumber on a running
 * console. In the second group the keys are scripted on the device before the call, because
 * inputNumber returns only after a line that parses. It echoes the keys, hands the finished line
 * to the grammar and asks again on a bad one. The tests then compare the returned value, the rows
 * on screen and the print position.
 */
#include <cfloat>
#include <string>

#include "console/number_grammar.h"
#include "tests/unit/console_fixture.h"

namespace {

TEST(NumberGrammar, ReadsTypedLines) {
  struct Case {
    const char* line;
    NumberStatus status;
    float value;
  };
  const NumberStatus ok = NumberStatus::ok;
  const NumberStatus bad = NumberStatus::notANumber;
  const NumberStatus over = NumberStatus::overflow;
  // Blanks and tabs drop out wherever they stand, so " 1 5 " is 15. A line with no digits, such as
  // "-" or ".", still counts as 0, but an exponent needs digits on both sides of its letter: ".E5"
  // and "1E" are refused.
  const Case cases[] = {
      {"7", ok, 7},
      {" 1 5 ", ok, 15},
      {"\t4\t2", ok, 42},
      {"\t-\t2\tE\t1\t", ok, -20},  // tabs between sign, digits and exponent
      {"1\t,", bad, 0},
      {"", ok, 0},
      {"   ", ok, 0},
      {"-", ok, 0},
      {".", ok, 0},
      {"3.7", ok, 3.7f},
      {"0.1", ok, 0.1f},
      {"-2", ok, -2},
      {"+5", ok, 5},
      {".5", ok, 0.5f},
      {"5.", ok, 5},
      {"1E1", ok, 10},
      {"1e1", ok, 10},
      {"1D2", ok, 100},
      {"2.5d-1", ok, 0.25f},
      {"1 E + 1", ok, 10},
      {"16777217", ok, 16777216},  // nearest single-precision value
      {"3.4028235E38", ok, FLT_MAX},
      {"1E-50", ok, 0},            // underflow is no overflow
      {"0E999", ok, 0},
      {"abc", bad, 0},
      {"5a", bad, 0},
      {"5,6", bad, 0},
      {"1.2.3", bad, 0},
      {"--5", bad, 0},
      {"5-", bad, 0},
      {"E5", bad, 0},
      {".E5", bad, 0},
      {"1E", bad, 0},
      {"1E+", bad, 0},
      {"1E2.5", bad, 0},
      {"&H10", bad, 0},
      {"0x10", bad, 0},
      {"inf", bad, 0},
      {"1E40", over, 0},
      {"-1E40", over, 0},
      {"3.5E38", over, 0},
      {"1E999999999999", over, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParsedNumber parsed = parseNumber(c.line);
    EXPECT_EQ(parsed.status, c.status);
    // For the other two statuses the 0 in the table is only a filler, so the value is not
    // compared.
    if (c.status == ok) {
      EXPECT_EQ(parsed.value, c.value);
    }
  }
}

TEST(NumberGrammar, LongestLineOfDigits) {
  // 254 zeros and a 9 give 9, so length alone is no overflow; 255 nines, near 1E255, are far
  // beyond the single-precision limit of about 3.4E38.
  std::string line(longestInputLine, '0');
  line.back() = '9';
  EXPECT_EQ(parseNumber(line).value, 9.0f);
  EXPECT_EQ(parseNumber(std::string(longestInputLine, '9')).status, NumberStatus::overflow);
}

class LineInput : public ConsoleTest {};

// Being 44 characters long, it makes the echo start at column 45 when the prompt starts at column
// 1.
const std::string prompt44(44, '?');

TEST_F(LineInput, TypedLinesAndTheirEcho) {
  struct Case {
    const char* name;
    std::string typed;
    float value;
    std::string row;  // row 10 afterwards
  };
  const Case cases[] = {
      {"digits", "12\r", 12, prompt44 + "12"},
      {"blanks kept on screen", " 1 5 \r", 15, prompt44 + " 1 5"},
      {"empty line", "\r", 0, prompt44},
      {"backspace", "12\b3\r", 13, prompt44 + "13"},
      {"backspace on an empty line", "\b\b5\r", 5, prompt44 + "5"},
      {"backspace to nothing", "99\b\b\b\r", 0, prompt44},
      {"tab typed as a blank", "1\t2\r", 12, prompt44 + "1 2"},
      {"backspace removes a tab", "1\t\b5\r", 15, prompt44 + "15"},
      {"tabs around", "\t7\t\r", 7, prompt44 + " 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    setCursor(10, 1);
    device.type(c.typed);
    EXPECT_EQ(inputNumber(prompt44), c.value);
    EXPECT_EQ(rowText(10), padded(c.row));
    EXPECT_EQ(rowText(11), padded(""));
    expectCursor(11, 1);
    EXPECT_FALSE(console.lineInputWaiting);
  }
}

TEST_F(LineInput, BadLinesAskAgain) {
  struct Case {
    const char* name;
    std::string typed;
    float value;
    const char* rows[7];  // rows 5 to 11
    int endRow;
  };
  // A refused line on row 5 leaves row 6 blank, puts the notice on row 7 and the new prompt on row
  // 8, so input ends at row 9. Overflow adds a line of its own and ends one row lower.
  const Case cases[] = {
      {"letters", "abc\r7\r", 7, {"? abc", "", "Redo from start", "? 7", "", "", ""}, 9},
      {"5 and a letter", "5x\r7\r", 7, {"? 5x", "", "Redo from start", "? 7", "", "", ""}, 9},
      {"two numbers", "5,6\r7\r", 7, {"? 5,6", "", "Redo from start", "? 7", "", "", ""}, 9},
      // A letter beyond ASCII (e acute, typed as UTF-8) is a typed character too.
      {"5 and a PC letter", "5\xc3\xa9\r7\r", 7,
       {"? 5\x82", "", "Redo from start", "? 7", "", "", ""}, 9},
      {"overflow", "1E40\r3\r", 3,
       {"? 1E40", "", "Overflow", "Redo from start", "? 3", "", ""}, 10},
      {"twice", "a\rb\r1\r", 1,
       {"? a", "", "Redo from start", "? b", "", "Redo from start", "? 1"}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    setCursor(5, 1);
    device.type(c.typed);
    EXPECT_EQ(inputNumber("? "), c.value);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rowText(5 + i), padded(c.rows[i])) << "row " << 5 + i;
    expectCursor(c.endRow, 1);
  }
}

TEST_F(LineInput, KeysWithoutACharacterAreIgnored) {
  device.type("1\x1b[A2\r");  // Up between the digits
  EXPECT_EQ(inputNumber(""), 12.0f);
  EXPECT_EQ(rowText(1), padded("12"));
}

TEST_F(LineInput, KeysQueuedBeforehandArePartOfTheLine) {
  device.type("9");
  printText("", false);  // a service point takes the key into the queue
  // Without the 9 already in the queue, 93 would prove only that the device is read in order.
  ASSERT_EQ(console.keyCount, 1);
  device.typeAfterReads(2, "3\r");
  EXPECT_EQ(inputNumber(""), 93.0f);
}

TEST_F(LineInput, LongestLineIgnoresFurtherTyping) {
  struct Case {
    const char* name;
    std::string typed;
    float value;
  };
  // In the first case 254 zeros and the 1 fill the line, so the 2 is lost and the value is 1, not
  // 12. In the second the 7 is lost, Backspace removes the last zero and the 5 takes its place.
  const Case cases[] = {
      {"256th key ignored", std::string(longestInputLine - 1, '0') + "12\r", 1},
      {"backspace still works at the limit",
       std::string(longestInputLine, '0') + "7\b5\r", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    device.type(c.typed);
    EXPECT_EQ(inputNumber(""), c.value);
    // 255 characters from row 1, column 1: rows 1 to 3 full, 15 on row 4.
    EXPECT_EQ(rowText(4).substr(15), std::string(65, ' '));
    // Index 14 is column 15, where character 255 stands: the line must not stop short of its limit
    // either.
    EXPECT_NE(rowText(4)[14], ' ');
    expectCursor(5, 1);
  }
}

// The prompt ends at column 78, so 1 and 2 take columns 79 and 80, and 3 is the first character on
// the new row. Three Backspaces therefore have to cross back to row 23, where the 9 replaces the 2
// in column 80.
TEST_F(LineInput, BackspaceFollowsTheEchoWhenItScrolled) {
  const std::string prompt(78, 'p');
  setCursor(24, 1);
  // "3" fills column 80 and "4" scrolls the window: the row moves up to 23.
  device.type("1234\b\b\b9\r");
  EXPECT_EQ(inputNumber(prompt), 19.0f);
  EXPECT_EQ(rowText(23), prompt + "19");
  EXPECT_EQ(rowText(24), padded(""));
  expectCursor(24, 1);
}

TEST_F(LineInput, EchoOnRowTwentyFiveKeepsThatRow) {
  setCursor(25, 1);
  // 80 zeros fill row 25; the next five scroll the window and go to row 24;
  // ten Backspaces take those five back and then five from row 25.
  device.type(std::string(85, '0') + std::string(10, '\b') + "\r");
  EXPECT_EQ(inputNumber(""), 0.0f);
  // Row 25 stays put when the window scrolls, so here the erasing goes from the start of row 24
  // down to the end of row 25.
  EXPECT_EQ(rowText(25), std::string(75, '0') + std::string(5, ' '));
}

TEST_F(LineInput, PromptIgnoresTheFitRuleAndEchoTakesTheColours) {
  setCursor(3, 78);
  setColour(14, 9);
  device.type("4\r");
  // Only three places are left from column 78. printText would move the whole text to row 4, but a
  // prompt is split: "abc" stays and "d" goes on below.
  EXPECT_EQ(inputNumber("abcd"), 4.0f);
  EXPECT_EQ(rowText(3).substr(77), "abc");
  EXPECT_EQ(rowText(4).substr(0, 3), "d4 ");
  EXPECT_EQ(cell(4, 2), (Cell{'4', 14, 1}));
}

TEST_F(LineInput, FlushesBeforeEveryWait) {
  // Holding each key back until some reads have passed forces a wait before it, and the screen
  // must be up to date at that point.
  device.typeAfterReads(3, "5");
  device.typeAfterReads(6, "\r");
  EXPECT_EQ(inputNumber("> "), 5.0f);
  EXPECT_GE(device.writes, 2);  // the prompt, then the echoed 5
}

}  // namespace
