// The disclaimer-and-rules screen and the ordering notice: their pictures,
// their colours, their prompts, and one key each.
#include <string>

#include "console/console.h"
#include "game/screens.h"
#include "intro_helpers.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"

namespace {

using intro::ScreenTest;

struct Row {
  int row;
  int column;
  std::string_view text;
};

constexpr Row disclaimerPicture[] = {
    {1, 30, "DISCLAIMER AND RULES"},
    {2, 1, "DUE TO THE LARGE NUMBER OF CLONE PC'S, WE HAVE NO WAY OF KNOWING"},
    {3, 1, "IF THIS PROGRAM WILL WORK ON YOUR PC.  I AM TO GUESS THAT IF YOU"},
    {4, 1, "GOT THE PROGRAM TO LOAD AND MADE IT THIS FAR, IT'LL PROBABLY WORK."},
    {5, 1, "BUT LIKE I STATED ABOVE I HAVE NO WAY OF KNOWING."},
    {6, 1, "QUILLFEN, BRANNOCK, AND ELSWITH"},
    {7, 1, "ARE NOT RESPONSIBLE FOR THE ACTIONS OF THIS PROGRAM"},
    {8, 1, "WE ARE NOT LIABLE FOR ANY DAMAGES TO YOUR SYSTEM."},
    {9, 1, "WE ARE NOT LIABLE FOR THE ABILITY TO USE OR INABILITY TO USE THIS PROGRAM"},
    {10, 1, "THERE IS NO WARRANTY, WRITTEN OR IMPLIED."},
    {12, 1, "RULES:"},
    {13, 1, "PLACE THE UNDERLINE (_) UNDER THE FIRST LETTER OF A WORD YOU FIND"},
    {14, 1, "PRESS <enter> (RETURN).  THEN PLACE THE (_) UNDER THE LAST LETTER OF"},
    {15, 1, "THAT WORD.  IF YOU ARE CORRECT IT WILL BECOME (HIGHLIGHTED) ON THE SCREEN"},
    {16, 1, "AND THE WORD YOU HAVE FOUND WILL BECOME HIGHLIGHTED."},
    {17, 1, "WHEN YOU HAVE FOUND THEM ALL, YOU WIN."},
    {19, 1, "MOVE:"},
    {20, 1, "TO MOVE THE UNDERLINE (_) USE THE KEYS (4=LEFT 6=RIGHT 9=UP AND RIGHT"},
    {21, 1, "7=UP AND LEFT 8=UP AND 2=DOWN) WITH YOUR <number lock> ON."},
    {23, 34, "PRESS ANY KEY TO GO ON."},
};

// Rows 2, 4 and 5 are our own text; their lengths are fixed by the layout.
constexpr Row orderingPicture[] = {
    {2, 1, "FOR A FEE OF 12 CROWNS QUILLFEN WILL SEND YOU YOUR OWN COPY OF THIS GAME."},
    {4, 1, "YOUR COPY SHOWS YOUR NAME ON ITS FRONT SCREEN UNDER \"REGISTERED BY:\"."},
    {5, 1, "MAIL THE FEE AND NAME TO OUR ADDRESS."},
    {7, 1, "THE NAME YOU WANT TO APPEAR ON THE FRONT MUST BE 40 CHARACTERS OR LESS"},
    {8, 1, "INCLUDING SPACES."},
    {10, 1, "WE WILL NOT PUT DIRTY OR VULGER LANGUAGE ON THE FRONT SCREEN."},
    {11, 1, "THE TERMS (DIRTY AND VULGER) ARE SUBJECT TO OUR INTERPITATION."},
    {23, 34, "PRESS ANY KEY TO GO ON."},
};

// The reversed words of the disclaimer: row, first and last column.
struct Span {
  int row, first, last;
};
constexpr Span highlighted[] = {{15, 47, 59}, {16, 41, 51}};

bool inHighlight(int row, int column) {
  for (const Span& s : highlighted) {
    if (row == s.row && column >= s.first && column <= s.last) return true;
  }
  return false;
}

class TextScreens : public ScreenTest {
 protected:
  template <std::size_t count>
  void expectPicture(const Row (&picture)[count]) {
    std::string expected[26];
    for (int r = 1; r <= 25; ++r) expected[r] = std::string(80, ' ');
    for (const Row& line : picture) expected[line.row] = padded(line.text, line.column);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(rowText(r), expected[r]) << "row " << r;
  }

  // Every cell 7 on 0, but the disclaimer's two words 0 on 7.
  void expectColours(bool withHighlights) {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const bool reversed = withHighlights && inHighlight(r, c);
        EXPECT_EQ(cell(r, c).foreground, reversed ? 0 : 7) << r << "," << c;
        EXPECT_EQ(cell(r, c).background, reversed ? 7 : 0) << r << "," << c;
      }
    }
  }

  // Both end behind their prompt, in 7 on 0, the cursor hidden.
  void expectLeftBehindPrompt() {
    EXPECT_EQ(console.printRow, 23);
    EXPECT_EQ(console.printColumn, 57);
    EXPECT_EQ(console.currentForeground, 7);
    EXPECT_EQ(console.currentBackground, 0);
    EXPECT_FALSE(console.cursorVisible);
  }
};

TEST_F(TextScreens, DisclaimerPictureAndColours) {
  device.type("x");
  showDisclaimerScreen();
  expectPicture(disclaimerPicture);
  expectColours(true);
  EXPECT_EQ(rowText(15).substr(46, 13), "(HIGHLIGHTED)");
  EXPECT_EQ(rowText(16).substr(40, 11), "HIGHLIGHTED");
  expectLeftBehindPrompt();
}

TEST_F(TextScreens, OrderingNoticePictureAndColours) {
  device.type("x");
  showOrderingNotice();
  expectPicture(orderingPicture);
  expectColours(false);
  expectLeftBehindPrompt();
}

TEST_F(TextScreens, OrderingNoticeOwnLinesKeepTheirLengths) {
  const std::size_t lengths[] = {73, 69, 37};
  for (int i = 0; i < 3; ++i) {
    const std::string_view text = orderingPicture[i].text;
    EXPECT_EQ(text.size(), lengths[i]) << text;
    EXPECT_EQ(text.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos) << text;
  }
}

// Each screen clears what was there before it draws.
TEST_F(TextScreens, EachClearsTheScreenFirst) {
  for (void (*screen)() : {showDisclaimerScreen, showOrderingNotice}) {
    setCursor(25, 1);
    printText("LEFTOVER", false);
    setCursor(22, 70);
    printText("LEFTOVER", false);
    device.type("x");
    screen();
    EXPECT_EQ(rowText(25), std::string(80, ' '));
    EXPECT_EQ(rowText(22), std::string(80, ' '));
  }
}

// The prompt is not centred and stays put even when the screen waits.
TEST_F(TextScreens, PromptIsUpWhileWaiting) {
  for (void (*screen)() : {showDisclaimerScreen, showOrderingNotice}) {
    EXPECT_THROW(screen(), InputExhausted);
    EXPECT_EQ(rowText(23), padded("PRESS ANY KEY TO GO ON.", 34));
  }
}

// Keys typed ahead on the title screen are not thrown away: the title, the
// disclaimer and the ordering notice take one each, in order.
TEST_F(TextScreens, ThreeKeysTypedAheadPassAllThreeScreens) {
  device.type("abc");
  showTitleScreen();
  showDisclaimerScreen();
  EXPECT_EQ(puzzle.keyBuffer, "b");
  showOrderingNotice();
  EXPECT_EQ(puzzle.keyBuffer, "c");
  expectPicture(orderingPicture);
  EXPECT_THROW(waitForKey(), InputExhausted) << "all three keys were used";
}

// Any key that pollKey reports ends a wait, also a key without a character.
TEST_F(TextScreens, AnyKeyEndsAWait) {
  const std::string_view keys[] = {"z", "\r", "\x1b[A", "\x1b[15~", "\x7f"};
  for (std::string_view key : keys) {
    device.type(key);
    showDisclaimerScreen();
    device.type(key);
    showOrderingNotice();
    EXPECT_FALSE(puzzle.keyBuffer.empty()) << ::testing::PrintToString(std::string(key));
  }
}

}  // namespace
