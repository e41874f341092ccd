/*
 * Checks how text, numbers, colours and cursor moves change the 25 by 80 screen model. The tests
 * print through the console's functions, then read back cells and the print position without
 * looking at the device's output. The position may stand at column 81: the row is full, and the
 * move down waits for the next character or line end. Scrolling moves rows 1 to 24 and leaves row
 * 25 alone. The rounding test at the end needs no console.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "tests/unit/console_fixture.h"

namespace {

class PrintRules : public ConsoleTest {};

// A text of n distinct letters, so each cell tells which character it holds.
std::string letters(int n) {
  std::string text;
  // The alphabet starts over after 26 characters, so letters(79) ends in 'a' again.
  for (int i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST_F(PrintRules, TextPlacementLineFullAndFitRule) {
  struct Case {
    const char* name;
    int startColumn;
    int length;
    bool lineEnd;
    int firstRow, firstColumn;  // where the first character lands
    int endRow, endColumn;      // the print position afterwards
  };
  // A text that would pass column 80 moves down whole: 5 characters at column 77 would need column
  // 81. One longer than a row can't be kept whole, so 161 characters from column 1 fill two rows
  // and put one on the third. A line end after a full row moves down once, not twice.
  const Case cases[] = {
      {"79 from column 2 fill the row", 2, 79, false, 1, 2, 1, 81},
      {"with a line end only one row down", 2, 79, true, 1, 2, 2, 1},
      {"3 at column 79 move to the next row", 79, 3, false, 2, 1, 2, 4},
      {"3 at column 78 fill 78 to 80", 78, 3, false, 1, 78, 1, 81},
      {"4 at column 77 fit", 77, 4, false, 1, 77, 1, 81},
      {"5 at column 77 do not", 77, 5, false, 2, 1, 2, 6},
      {"81 from column 1 run on", 1, 81, false, 1, 1, 2, 2},
      {"161 from column 1 run on twice", 1, 161, false, 1, 1, 3, 2},
      {"empty text never moves", 80, 0, false, 1, 80, 1, 80},
      {"empty text with a line end", 80, 0, true, 1, 80, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    setCursor(1, c.startColumn);
    std::string text = letters(c.length);
    printText(text, c.lineEnd);
    // Empty text places no character, so there is no first cell to look at.
    if (c.length > 0) {
      EXPECT_EQ(cell(c.firstRow, c.firstColumn).code, 'a');
    }
    expectCursor(c.endRow, c.endColumn);
  }
}

TEST_F(PrintRules, LineFullThenOneCharacterGoesToNextRow) {
  setCursor(3, 2);
  printText(letters(79), false);
  printText("Z", false);
  EXPECT_EQ(cell(3, 80).code, 'a' + 78 % 26);
  EXPECT_EQ(cell(4, 1).code, 'Z');
  expectCursor(4, 2);
}

// Rows 1 to 25 each hold one letter repeated; row 25 is 'Y'.
void fillRows() {
  for (int row = 1; row <= 25; ++row) {
    setCursor(row, 1);
    // Without a line end the position rests at column 81, so filling rows 24 and 25 doesn't scroll
    // away what was just drawn.
    printText(std::string(80, static_cast<char>('A' + row - 1)), false);
  }
}

TEST_F(PrintRules, LineEndsScrollRowsOneToTwentyFourOnly) {
  struct Case {
    const char* name;
    std::function<void()> act;
    bool scrolls;
    int endRow, endColumn;
  };
  // A move down from row 23 just reaches row 24. From row 24 or row 25 it scrolls the window and
  // ends on row 24, whether a line end, the fit rule or a full row caused it.
  const Case cases[] = {
      {"line end on row 23", [] { setCursor(23, 5); printText("", true); }, false, 24, 1},
      {"line end on row 24", [] { setCursor(24, 5); printText("", true); }, true, 24, 1},
      {"line end on row 25", [] { setCursor(25, 5); printText("", true); }, true, 24, 1},
      {"fit rule on row 24", [] { setCursor(24, 80); printText("ab", false); }, true, 24, 3},
      {"line full on row 25", [] { setCursor(25, 80); printText("a", false);
                                   printText("b", false); }, true, 24, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startConsole(device);
    fillRows();
    // Set after the rows are filled, so the blank row can be told from the old cells by its
    // colours.
    setColour(2, 9);
    c.act();
    if (c.scrolls) {
      EXPECT_EQ(rowText(1), std::string(80, 'B'));
      EXPECT_EQ(rowText(23), std::string(80, 'X'));
      // The new row 24 is blank in the current colours, background modulo 8.
      EXPECT_EQ(cell(24, 40), (Cell{' ', 2, 1}));
    } else {
      EXPECT_EQ(rowText(1), std::string(80, 'A'));
      EXPECT_EQ(rowText(24)[40], 'X');
    }
    // Columns 3 to 79 only, because one case prints its 'a' in column 80 of this row.
    EXPECT_EQ(rowText(25).substr(2, 77), std::string(77, 'Y'));
    expectCursor(c.endRow, c.endColumn);
  }
}

TEST_F(PrintRules, NumbersOneToFifteenStandFiveToARow) {
  clearScreen();
  for (int n = 1; n <= 15; ++n) printNumber(static_cast<float>(n));
  // Each number's sign place stands at a zone start, its digits right after.
  const int zoneStarts[] = {1, 15, 29, 43, 57};
  // Zones are 14 columns wide and the last starts at column 57, so after the fifth number the
  // position goes to the next row.
  for (int row = 1; row <= 3; ++row) {
    std::string expected(80, ' ');
    for (int i = 0; i < 5; ++i) {
      std::string digits = std::to_string((row - 1) * 5 + i + 1);
      // The zone start is a column counted from 1 but is used here as an index from 0, so the
      // digits land one place after the sign.
      expected.replace(static_cast<size_t>(zoneStarts[i]), digits.size(), digits);
    }
    EXPECT_EQ(rowText(row), expected) << "row " << row;
  }
  for (int column : {1, 15, 29, 43, 57}) EXPECT_EQ(cell(1, column).code, ' ');
  EXPECT_EQ(rowText(4), padded(""));
  expectCursor(4, 1);
}

TEST_F(PrintRules, NumberFormatAndZones) {
  struct Case {
    float value;
    int startColumn;
    int row, column;  // where the sign place lands
    const char* text;
    int endRow, endColumn;
  };
  // Here p is the last column taken by the number and its blank. The next zone starts at p - p %
  // 14 + 15: from column 14, p = 16 gives 29, and from column 57, p = 59 gives 71, where no zone
  // exists, so a new row begins. Negative zero prints without a minus.
  const Case cases[] = {
      {7, 1, 1, 1, " 7 ", 1, 15},
      {15, 1, 1, 1, " 15 ", 1, 15},
      {0, 1, 1, 1, " 0 ", 1, 15},
      {-2, 1, 1, 1, "-2 ", 1, 15},
      {-0.0f, 1, 1, 1, " 0 ", 1, 15},
      {1234567, 1, 1, 1, " 1234567 ", 1, 15},
      {5, 14, 1, 14, " 5 ", 1, 29},       // p = 16: the next zone starts at 29
      {5, 15, 1, 15, " 5 ", 1, 29},
      {5, 12, 1, 12, " 5 ", 1, 29},       // p = 14 is a multiple: a full 14 further
      {5, 57, 1, 57, " 5 ", 2, 1},        // no zone at 71
      {5, 78, 1, 78, " 5 ", 2, 1},        // number and blank just fit
      {5, 79, 2, 1, " 5 ", 2, 15},        // fit rule: new row first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at column " << c.startColumn);
    startConsole(device);
    setCursor(1, c.startColumn);
    printNumber(c.value);
    std::string text = c.text;
    EXPECT_EQ(rowText(c.row).substr(c.column - 1, text.size()), text);
    expectCursor(c.endRow, c.endColumn);
  }
}

TEST_F(PrintRules, ZoneBlanksAreInTheCurrentColours) {
  setColour(14, 1);
  printNumber(3);
  // The number itself takes columns 1 to 3; the rest up to column 14 is the filler before the next
  // zone.
  for (int column = 1; column <= 14; ++column) {
    EXPECT_EQ(cell(1, column).foreground, 14);
    EXPECT_EQ(cell(1, column).background, 1);
  }
  EXPECT_EQ(cell(1, 15), Cell{});
}

TEST_F(PrintRules, ColoursOfPrintedCells) {
  struct Case {
    int foreground, background;
    int shownForeground, shownBackground;
  };
  // The foreground is taken modulo 16 and the background modulo 8: 20 on 3 shows as 4 on 3, and 31
  // on 8 as 15 on 0.
  const Case cases[] = {
      {0, 9, 0, 1}, {7, 0, 7, 0}, {15, 15, 15, 7}, {20, 3, 4, 3}, {31, 8, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
    startConsole(device);
    setColour(c.foreground, c.background);
    printText("A", false);
    EXPECT_EQ(cell(1, 1), (Cell{'A', static_cast<unsigned char>(c.shownForeground),
                                  static_cast<unsigned char>(c.shownBackground)}));
  }
}

TEST_F(PrintRules, ControlCodesArePlacedAsCells) {
  // Tab, carriage return and line feed don't move the position in any special way: each of the
  // four codes takes one cell, ending at column 5.
  printText(std::string("\a\t\r\n", 4), false);
  EXPECT_EQ(cell(1, 1).code, 7);
  EXPECT_EQ(cell(1, 4).code, 10);
  expectCursor(1, 5);
}

TEST_F(PrintRules, ClearScreenTakesTheBackgroundModuloEight) {
  fillRows();
  setCursor(10, 10, 1);
  setColour(7, 12);
  clearScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Background 12 becomes 4. ASSERT stops at the first wrong cell instead of reporting up to
      // 2000 of them.
      ASSERT_EQ(cell(row, column), (Cell{' ', 7, 4})) << row << "," << column;
    }
  }
  expectCursor(1, 1);
  // Clearing sends the position home but leaves the cursor shown, as setCursor had set it.
  EXPECT_TRUE(console.cursorVisible);
}

TEST_F(PrintRules, SetCursorShownFlag) {
  setCursor(5, 6);
  EXPECT_FALSE(console.cursorVisible);
  setCursor(25, 80, 1);
  EXPECT_TRUE(console.cursorVisible);
  // With the flag left out the visibility stays as it was, here shown; the first call above kept
  // it hidden in the same way.
  setCursor(2, 3);
  EXPECT_TRUE(console.cursorVisible);
  expectCursor(2, 3);
  setCursor(2, 3, 0);
  EXPECT_FALSE(console.cursorVisible);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    int rounded;
  };
  // Ties go to the even side for negatives too, so -2.5 gives -2, and values beyond the int range
  // stop at its limits.
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},   {12.5, 12}, {33.5, 34}, {2.4, 2},
      {2.6, 3},   {7, 7},     {0, 0},     {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
      {-2.6, -3}, {-2.4, -2}, {39.5, 40}, {1e12, INT_MAX}, {-1e12, INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
  int nan = roundHalfEven(std::nan(""));
  // No exact result is fixed for NaN; it only has to fall outside 0 to 80, where no valid row or
  // column lies.
  EXPECT_TRUE(nan < 0 || nan > 80);
}

}  // namespace
