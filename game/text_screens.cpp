// The two fixed text screens after the title: the disclaimer with the rules
// and the movement keys, then the notice of what the publisher offers.
// Both print in 7 on 0 and end on one key.
#include <cstddef>

#include "console/console.h"
#include "game/screens.h"
#include "puzzle/play.h"

namespace {

constexpr std::string_view textPrompt = "PRESS ANY KEY TO GO ON.";

// Not centred: the same place on both screens.
constexpr int promptRow = 23;
constexpr int promptColumn = 34;
constexpr int headingColumn = 30;

void printTextPrompt() {
  setCursor(promptRow, promptColumn);
  printText(textPrompt, false);
}

// Each line with a line end; an empty line only moves down a row.
template <std::size_t count>
void printLines(const std::string_view (&lines)[count]) {
  for (std::string_view line : lines) printText(line, true);
}

constexpr std::string_view disclaimerLines[] = {
    "DUE TO THE LARGE NUMBER OF CLONE PC'S, WE HAVE NO WAY OF KNOWING",
    "IF THIS PROGRAM WILL WORK ON YOUR PC.  I AM TO GUESS THAT IF YOU",
    "GOT THE PROGRAM TO LOAD AND MADE IT THIS FAR, IT'LL PROBABLY WORK.",
    "BUT LIKE I STATED ABOVE I HAVE NO WAY OF KNOWING.",
    "QUILLFEN, BRANNOCK, AND ELSWITH",
    "ARE NOT RESPONSIBLE FOR THE ACTIONS OF THIS PROGRAM",
    "WE ARE NOT LIABLE FOR ANY DAMAGES TO YOUR SYSTEM.",
    "WE ARE NOT LIABLE FOR THE ABILITY TO USE OR INABILITY TO USE THIS PROGRAM",
    "THERE IS NO WARRANTY, WRITTEN OR IMPLIED.",
    "",
    "RULES:",
    "PLACE THE UNDERLINE (_) UNDER THE FIRST LETTER OF A WORD YOU FIND",
    "PRESS <enter> (RETURN).  THEN PLACE THE (_) UNDER THE LAST LETTER OF",
};

constexpr std::string_view movementLines[] = {
    "WHEN YOU HAVE FOUND THEM ALL, YOU WIN.",
    "",
    "MOVE:",
    "TO MOVE THE UNDERLINE (_) USE THE KEYS (4=LEFT 6=RIGHT 9=UP AND RIGHT",
    "7=UP AND LEFT 8=UP AND 2=DOWN) WITH YOUR <number lock> ON.",
};

constexpr std::string_view orderingLines[] = {
    "",
    "FOR A FEE OF 12 CROWNS QUILLFEN WILL SEND YOU YOUR OWN COPY OF THIS GAME.",
    "",
    "YOUR COPY SHOWS YOUR NAME ON ITS FRONT SCREEN UNDER \"REGISTERED BY:\".",
    "MAIL THE FEE AND NAME TO OUR ADDRESS.",
    "",
    "THE NAME YOU WANT TO APPEAR ON THE FRONT MUST BE 40 CHARACTERS OR LESS",
    "INCLUDING SPACES.",
    "",
    "WE WILL NOT PUT DIRTY OR VULGER LANGUAGE ON THE FRONT SCREEN.",
    "THE TERMS (DIRTY AND VULGER) ARE SUBJECT TO OUR INTERPITATION.",
};

// A line with one word in reversed colours, 0 on 7, in the middle.
void printHighlightedLine(std::string_view before, std::string_view word,
                          std::string_view after) {
  printText(before, false);
  setColour(0, 7);
  printText(word, false);
  setColour(7, 0);
  printText(after, true);
}

}  // namespace

// Prints its first lines in the colours it finds (7 on 0 from the title).
void showDisclaimerScreen() {
  clearScreen();
  setCursor(1, headingColumn);
  printText("DISCLAIMER AND RULES", true);
  printLines(disclaimerLines);
  printHighlightedLine("THAT WORD.  IF YOU ARE CORRECT IT WILL BECOME ",
                       "(HIGHLIGHTED)", " ON THE SCREEN");
  printHighlightedLine("AND THE WORD YOU HAVE FOUND WILL BECOME ", "HIGHLIGHTED", ".");
  printLines(movementLines);
  printTextPrompt();
  waitForKey();
}

void showOrderingNotice() {
  clearScreen();
  printLines(orderingLines);
  printTextPrompt();
  waitForKey();
}
