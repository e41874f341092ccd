// F10 on each introductory screen ends the whole run through the exit
// handler: the screen cleared, 7 on 0, status 0, no later screen shown.
#include <ostream>
#include <string>

#include "console/console.h"
#include "game/screens.h"
#include "game/start_up.h"
#include "intro_helpers.h"
#include "tests/support/generator.h"
#include "puzzle/puzzle_state.h"

namespace {

using intro::ScreenTest;
using intro::whenIdle;

struct F10Case {
  const char* name;
  std::string_view keysFirst;  // typed before the run: one per screen passed
  std::string_view shown;      // a word of the screen F10 lands on
  std::string_view notShown;   // a word of the screen after it
};

const F10Case f10Cases[] = {
    {"Title", "", "REGISTERED", "DISCLAIMER"},
    {"Disclaimer", "x", "DISCLAIMER", "INTERPITATION"},
    {"OrderingNotice", "xy", "INTERPITATION", "COLOR"},
};

class F10OnIntroScreens : public ScreenTest, public ::testing::WithParamInterface<F10Case> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // So that a leftover grid from another test cannot pass for a fresh one.
    puzzle = PuzzleState{};
  }
};

TEST_P(F10OnIntroScreens, EndsTheRunAtOnce) {
  const F10Case& c = GetParam();
  device.type(c.keysFirst);
  device.typeAfterReads(whenIdle, f10Bytes);

  int status = -1;
  try {
    runGame();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(screenBlank());
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
  EXPECT_NE(device.output.find(c.shown), std::string::npos) << c.shown;
  EXPECT_EQ(device.output.find(c.notShown), std::string::npos) << c.notShown;
}

// F10 on the title screen ends the run before the grid is set up; once the
// title screen has ended, the grid is there for the later screens.
TEST_P(F10OnIntroScreens, GridExistsOnlyAfterTheTitle) {
  const F10Case& c = GetParam();
  device.type(c.keysFirst);
  device.typeAfterReads(whenIdle, f10Bytes);
  EXPECT_THROW(runGame(), ProgramExit);

  const bool afterTitle = !c.keysFirst.empty();
  EXPECT_EQ(puzzle.gridLetters[1][1] != 0, afterTitle);
  EXPECT_EQ(puzzle.gridLetters[gridRowCount][gridRowLength] != 0, afterTitle);
}

std::string caseName(const ::testing::TestParamInfo<F10Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Screens, F10OnIntroScreens, ::testing::ValuesIn(f10Cases), caseName);

void PrintTo(const F10Case& c, std::ostream* os) { *os << c.name; }

// The frame is drawn without a pause, and every console operation looks at
// the keyboard: F10 pressed while it flickers ends the run within one step,
// before the prompt is set up.
class IntroRun : public ScreenTest {};

TEST_F(IntroRun, F10DuringTheBorderAnimation) {
  // Some hundred operations into the frame's ten passes of over 400 each.
  const int pressedAt = 500;
  device.typeAfterReads(pressedAt, f10Bytes);
  EXPECT_THROW(runGame(), ProgramExit);

  // Cleared in the border colour then in effect, on black; then 7 on 0.
  EXPECT_TRUE(screenBlank(true));
  EXPECT_EQ(console.currentForeground, 7);
  EXPECT_EQ(console.currentBackground, 0);
  EXPECT_LE(device.readCalls, pressedAt + 5) << "the run went on after F10";
  // The frame comes after the lines; its first colour moves the generator.
  EXPECT_NE(console.randomState, generatorStartState) << "the frame had not begun";
}

}  // namespace
