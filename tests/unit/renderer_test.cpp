#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/support/terminal_kinds.h"
#include "tests/support/vt_screen.h"

namespace {

Cell cell(unsigned char code, int foreground, int background) {
  return Cell{code, static_cast<unsigned char>(foreground), static_cast<unsigned char>(background)};
}

void fill(ScreenModel& model, Cell with) {
  for (auto& row : model)
    for (Cell& c : row) c = with;
}

void put(ScreenModel& model, int row, int column, std::string_view text, int fg, int bg) {
  for (char ch : text) model[row - 1][column++ - 1] = cell(static_cast<unsigned char>(ch), fg, bg);
}

// Renders into a terminal emulator and checks after every render that the
// terminal shows the model with the cursor where asked.
class RendererTest : public ::testing::Test {
 protected:
  void useTerminal(const TerminalDescription& terminal) {
    description = terminal;
    renderer.setTerminal(terminal);
    newScreen();
    expectShape = !terminal.underlineCursor.empty();
  }

  // A terminal just taken over (the line-drawing set enabled, where it is
  // enabled once).
  void newScreen() {
    screen = VtScreen(description);
    TerminalDescription asked = description;
    asked.parsesStringSequences = false;  // the emulator knows no string sequences
    char room[controlBytesCapacity];
    long n = takeOverBytes(asked, room);
    screen.feed(std::string_view(room, static_cast<size_t>(n)));
  }

  // The screen as the terminal should show it.
  const ScreenModel& expected() {
    expectedPicture(description, model, picture);
    return picture;
  }

  std::string render(int row, int column, bool shown) {
    std::span<const char> out = renderer.render(model, row, column, shown);
    EXPECT_LE(static_cast<long>(out.size()), Renderer::maxRenderBytes);
    std::string bytes(out.data(), out.size());
    screen.feed(bytes);
    std::string difference;
    EXPECT_TRUE(screen.showsModel(expected(), &difference)) << difference;
    EXPECT_EQ(screen.errors, "");
    EXPECT_EQ(screen.cursorRow, row);
    EXPECT_EQ(screen.cursorColumn, column);
    // A terminal that cannot hide the cursor always shows it.
    EXPECT_EQ(screen.cursorVisible, shown || description.hideCursor.empty());
    if (shown && expectShape) {
      EXPECT_EQ(screen.cursorShape, 4);
    }
    return bytes;
  }

  bool expectShape = true;

  // Random pictures, changes, cursor moves and lost pictures, each rendered.
  void randomRenders();

  // A known start: blank 7 on 0 with an 'x' at (1, 1), cursor shown at (10, 20).
  void startBlank() {
    fill(model, cell(' ', 7, 0));
    model[0][0] = cell('x', 7, 0);
    renderer.invalidate();
    render(10, 20, true);
  }

  TerminalDescription description = xtermLikeDescription();
  Renderer renderer;
  VtScreen screen;
  ScreenModel model{};
  ScreenModel picture{};
};

// A picture like the game's screens: lines of words in a few colours, with
// blank tails and blank rows.
void textPicture(ScreenModel& model, std::mt19937& random) {
  int background = static_cast<int>(random() % 8);
  fill(model, cell(' ', 7, background));
  for (int r = 1; r <= screenRows; ++r) {
    if (random() % 4 == 0) continue;
    int fg = static_cast<int>(random() % 16);
    int length = static_cast<int>(random() % 81);
    for (int c = 1; c <= length; ++c) {
      unsigned char code = random() % 6 == 0 ? ' ' : static_cast<unsigned char>('a' + random() % 26);
      if (random() % 20 == 0) fg = static_cast<int>(random() % 16);
      model[r - 1][c - 1] = cell(code, fg, random() % 10 == 0 ? (background + 1) % 8 : background);
    }
  }
}

Cell randomCell(std::mt19937& random) {
  static const unsigned char codes[] = {' ', 0, 'a', 'Q', '7', '~', '?', 'h', '0', 176, 177, 219};
  return cell(codes[random() % sizeof codes], static_cast<int>(random() % 16),
              static_cast<int>(random() % 8));
}

TEST_F(RendererTest, TerminalShowsTheModelAfterEveryRender) {
  for (const TerminalKind& kind : terminalKinds()) {
    SCOPED_TRACE(kind.what);
    useTerminal(kind.terminal);
    randomRenders();
  }
}

void RendererTest::randomRenders() {
  std::mt19937 random(20240611);
  int row = 1, column = 1;
  bool shown = false;
  for (int step = 0; step < 600; ++step) {
    switch (random() % 9) {
      case 0:  // noise over the whole screen
        for (auto& line : model)
          for (Cell& c : line) c = randomCell(random);
        break;
      case 1:
        textPicture(model, random);
        break;
      case 2: {  // a few cells, column 80 and row 25 among them
        int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) {
          int r = random() % 3 == 0 ? screenRows : 1 + static_cast<int>(random() % screenRows);
          int c = random() % 3 == 0 ? screenColumns : 1 + static_cast<int>(random() % screenColumns);
          model[r - 1][c - 1] = randomCell(random);
        }
        break;
      }
      case 3: {  // cleared, then a little drawn on it
        Cell blank = cell(' ', static_cast<int>(random() % 16), static_cast<int>(random() % 8));
        fill(model, blank);
        renderer.noteClear(blank);
        if (random() % 2) put(model, 3, 10, "a few words", 15, blank.background);
        break;
      }
      case 4:  // only the cursor
        row = 1 + static_cast<int>(random() % screenRows);
        column = 1 + static_cast<int>(random() % screenColumns);
        break;
      case 5:
        shown = !shown;
        break;
      case 6:  // a stretch of text on one row, as printing does
        put(model, 1 + static_cast<int>(random() % screenRows), 1 + static_cast<int>(random() % 60),
            "word search", static_cast<int>(random() % 16), static_cast<int>(random() % 8));
        break;
      case 7:  // resumed: the terminal's picture is lost
        renderer.invalidate();
        newScreen();
        break;
      case 8: {  // a blank's foreground changes: nothing to show
        Cell& c = model[random() % screenRows][random() % screenColumns];
        c.code = ' ';
        c.foreground = static_cast<unsigned char>(random() % 16);
        break;
      }
    }
    SCOPED_TRACE("step " + std::to_string(step));
    render(row, column, shown);
    EXPECT_TRUE(renderer.render(model, row, column, shown).empty());
    if (HasFailure()) return;
  }
}

TEST_F(RendererTest, BlankForegroundChangesSendNothing) {
  startBlank();
  model[4][4].foreground = 12;
  model[5][5].code = 0;
  EXPECT_EQ(render(10, 20, true), "");
}

struct SmallCase {
  const char* what;
  int row, column;  // the changed cell, 0 for none
  Cell to;
  int cursorRow, cursorColumn;
  bool shown;
  const char* expected;
};

TEST_F(RendererTest, SmallChangesSendTheCheapestBytes) {
  const Cell a = cell('A', 7, 0);
  const SmallCase cases[] = {
      {"typed at the cursor", 10, 20, a, 10, 21, true, "A"},
      {"cursor stays", 10, 20, a, 10, 20, true, "A\b"},
      {"short gap written again", 10, 22, a, 10, 20, true, "  A\b\b\b"},
      {"far on the row", 10, 60, a, 10, 20, true, "\x1b[60GA\x1b[20G"},
      {"row below", 11, 20, a, 10, 20, true, "\nA\x1b[A\b"},
      {"home", 1, 1, cell('y', 7, 0), 10, 20, true, "\x1b[Hy\x1b[10;20H"},
      {"two rows down, column 1", 12, 1, a, 10, 20, true, "\n\n\rA\x1b[10;20H"},
      {"foreground half", 10, 20, cell('A', 4, 0), 10, 20, true, "\x1b[31mA\b"},
      {"background half", 10, 20, cell('A', 7, 1), 10, 20, true, "\x1b[44mA\b"},
      {"both halves, bright", 10, 20, cell('A', 9, 6), 10, 20, true, "\x1b[94;43mA\b"},
      {"blank needs only its background", 10, 20, cell(' ', 3, 2), 10, 20, true, "\x1b[42m \b"},
      {"full block", 10, 20, cell(219, 7, 0), 10, 20, true, "\xE2\x96\x88\b"},
      {"medium shade", 10, 20, cell(177, 7, 0), 10, 20, true, "\xE2\x96\x92\b"},
      {"column 80, then an absolute move", 10, 80, a, 10, 20, true, "\x1b[80GA\x1b[10;20H"},
      {"row 25", 25, 1, a, 10, 20, true, "\x1b[25HA\x1b[10;20H"},
      {"cursor right by 4", 0, 0, a, 10, 24, true, "\x1b[4C"},
      {"cursor right over 2 blanks", 0, 0, a, 10, 22, true, "  "},
      {"cursor left", 0, 0, a, 10, 19, true, "\b"},
      {"cursor up", 0, 0, a, 9, 20, true, "\x1b[A"},
      {"cursor to another row's end", 0, 0, a, 3, 80, true, "\x1b[3;80H"},
      {"hidden", 0, 0, a, 10, 20, false, "\x1b[?25l"},
      {"nothing", 0, 0, a, 10, 20, true, ""},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.what);
    startBlank();
    if (c.row) model[c.row - 1][c.column - 1] = c.to;
    EXPECT_EQ(render(c.cursorRow, c.cursorColumn, c.shown), c.expected);
  }
}

TEST_F(RendererTest, CursorShapeIsSentEachTimeItIsShown) {
  fill(model, cell(' ', 7, 0));
  renderer.invalidate();
  EXPECT_EQ(render(1, 1, false), "\x1b[40m\x1b[2J\x1b[H\x1b[?25l");
  EXPECT_EQ(render(1, 1, true), "\x1b[4 q\x1b[?25h");
  EXPECT_EQ(render(1, 1, true), "");
  EXPECT_EQ(render(1, 1, false), "\x1b[?25l");
  EXPECT_EQ(render(1, 1, true), "\x1b[4 q\x1b[?25h");
  renderer.invalidate();
  EXPECT_EQ(render(1, 1, true), "\x1b[40m\x1b[2J\x1b[H\x1b[4 q\x1b[?25h");
}

// The Linux console would print the "q" of a shape request as a letter.
TEST_F(RendererTest, NoCursorShapeWhereTheTerminalDoesNotKnowIt) {
  fill(model, cell(' ', 7, 0));
  TerminalDescription linux = xtermLikeDescription();
  linux.underlineCursor = ControlString{};
  useTerminal(linux);
  EXPECT_EQ(render(1, 1, true), "\x1b[40m\x1b[2J\x1b[H\x1b[?25h");
  EXPECT_EQ(render(1, 1, false), "\x1b[?25l");
  EXPECT_EQ(render(1, 1, true), "\x1b[?25h");
}

TEST_F(RendererTest, ErasesWhenThatIsCheaper) {
  startBlank();
  put(model, 5, 1, std::string(80, 'x'), 7, 0);
  render(10, 20, true);

  // The row's tail becomes blank: one erase to the end of the line.
  for (int c = 11; c <= 80; ++c) model[4][c - 1] = cell(' ', 7, 0);
  EXPECT_EQ(render(10, 20, true), "\x1b[5;11H\x1b[K\x1b[10;20H");

  // A whole row turns blue: erased in blue, not written cell by cell.
  for (Cell& c : model[6]) c = cell(' ', 7, 1);
  EXPECT_EQ(render(10, 20, true), "\x1b[7H\x1b[44m\x1b[K\x1b[10;20H");

  // Cleared to blue with a word on it: one erase of the screen.
  fill(model, cell(' ', 14, 1));
  renderer.noteClear(cell(' ', 14, 1));
  put(model, 1, 1, "hi", 14, 1);
  EXPECT_EQ(render(1, 3, true), "\x1b[2J\x1b[H\x1b[93mhi");
}

TEST_F(RendererTest, ClearFollowedByTheSamePictureSendsNothing) {
  std::mt19937 random(7);
  textPicture(model, random);
  renderer.invalidate();
  render(1, 1, false);
  renderer.noteClear(cell(' ', 7, 0));
  EXPECT_EQ(render(1, 1, false), "");
}

TEST_F(RendererTest, RepaintErasesInTheMostCommonBlankColour) {
  fill(model, cell(' ', 7, 1));
  for (int r = 1; r <= 10; ++r) put(model, r, 1, std::string(80, '#'), 7, 0);
  renderer.invalidate();
  EXPECT_EQ(render(1, 1, false).substr(0, 9), "\x1b[44m\x1b[2J");
}

TEST_F(RendererTest, ColoursMapToTheAnsiOrder) {
  const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int backgrounds[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE("foreground " + std::to_string(fg) + " background " + std::to_string(bg));
      fill(model, cell(' ', 7, (bg + 1) % 8));
      model[1][1] = cell('A', fg, bg);
      renderer.invalidate();
      std::string expected =
          "\x1b[" + std::to_string(foregrounds[fg]) + ";" + std::to_string(backgrounds[bg]) + "mA";
      EXPECT_NE(render(1, 1, false).find(expected), std::string::npos);
    }
}

TEST_F(RendererTest, CostliestPicturesStayWithinTheBound) {
  // Every other cell changes, each in colours unlike its neighbours.
  std::mt19937 random(3);
  for (auto& line : model)
    for (Cell& c : line) c = randomCell(random);
  renderer.invalidate();
  render(25, 80, true);
  for (int r = 0; r < screenRows; ++r)
    for (int c = r % 2; c < screenColumns; c += 2)
      model[r][c] = cell(219, (r + c) % 16, (r + c + 3) % 8);
  render(1, 1, true);
}

// Control strings far longer than any terminal's, switched at every cell,
// overflow the render's buffer: what reached the terminal is then unknown,
// and the next render sends the whole picture again.
TEST_F(RendererTest, CutRenderIsFollowedByAWholeRepaint) {
  TerminalDescription t = terminalKinds()[3].terminal;  // the line-drawing set
  std::string enter;
  std::string leave;
  while (enter.size() + 6 < sizeof t.startLineDrawing.bytes) {
    enter += "\x1b(B";
    leave += "\x1b(B";
  }
  setControl(t.startLineDrawing, enter + "\x1b(0");
  setControl(t.endLineDrawing, leave);
  renderer.setTerminal(t);
  for (auto& line : model)
    for (int c = 0; c < screenColumns; ++c) line[c] = cell(c % 2 ? 'x' : 219, 7, 0);
  std::span<const char> out = renderer.render(model, 1, 1, true);
  const std::string cut(out.data(), out.size());
  ASSERT_GT(static_cast<long>(cut.size()), Renderer::maxRenderBytes - 200);
  out = renderer.render(model, 1, 1, true);
  EXPECT_TRUE(std::string(out.data(), out.size()) == cut)
      << "the next render sent " << out.size() << " bytes, not the repaint's " << cut.size();
}

}  // namespace

namespace {

struct KindCase {
  const char* what;
  int kind;  // index into terminalKinds()
  std::vector<std::pair<int, Cell>> row10;  // (column, cell) changed on row 10
  const char* expected;
};

// The bytes each kind of terminal gets for the same small changes, after
// the known start of startBlank (cursor shown at (10, 20)).
TEST_F(RendererTest, EachTerminalGetsItsOwnBytes) {
  const std::vector<TerminalKind> kinds = terminalKinds();
  const KindCase cases[] = {
      {"16 colours: bright as 90..97", 0, {{20, cell('A', 9, 0)}}, "\x1b[94mA\b"},
      {"8 colours: bright as bold", 1, {{20, cell('A', 9, 0)}}, "\x1b[1;34mA\b"},
      {"8 colours: bold off, same hue", 1, {{20, cell('A', 9, 0)}, {21, cell('B', 1, 0)}},
       "\x1b[1;34mA\x1b[22mB\b\b"},
      {"8 colours: a blank keeps bold", 1, {{20, cell('A', 12, 0)}, {21, cell(' ', 7, 2)},
       {22, cell('C', 12, 0)}}, "\x1b[1;31mA\x1b[42m \x1b[40mC\b\b\b"},
      {"line-drawing set", 3, {{20, cell(219, 7, 0)}, {21, cell(176, 7, 0)}, {22, cell('a', 7, 0)}},
       "\x1b(00h\x1b(Ba\b\b\b"},
      {"shifted in and out", 4, {{20, cell(177, 7, 0)}}, "\x0e" "a\x0f\b"},
      {"stand-ins", 5, {{20, cell(219, 7, 0)}, {21, cell(177, 7, 0)}, {22, cell(176, 7, 0)}},
       "\x1b[7m \x1b[27m#:\b\b\b"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    useTerminal(kinds[static_cast<size_t>(c.kind)].terminal);
    startBlank();
    for (const auto& [column, to] : c.row10) model[9][column - 1] = to;
    EXPECT_EQ(render(10, 20, true), c.expected);
  }
}

// Without bce nothing is erased: a row that turns blue is written blank by
// blank, and a clear is drawn cell by cell.
TEST_F(RendererTest, NoEraseWithoutBackgroundColourErase) {
  useTerminal(terminalKinds()[2].terminal);
  startBlank();
  for (Cell& c : model[6]) c = cell(' ', 7, 1);
  EXPECT_EQ(render(10, 20, true), "\x1b[7H\x1b[44m" + std::string(80, ' ') + "\x1b[10;20H");

  fill(model, cell(' ', 14, 1));
  renderer.noteClear(cell(' ', 14, 1));
  std::string bytes = render(1, 1, true);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);

  renderer.invalidate();
  newScreen();
  bytes = render(1, 1, true);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
}

}  // namespace
