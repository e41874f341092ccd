// A fresh run for each play test: the console on a scripted player, the
// puzzle set up, the F10 trap armed with the exit handler.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "console/console.h"
#include "console/console_state.h"
#include "game/start_up.h"
#include "play_script.h"
#include "puzzle/play.h"
#include "puzzle/puzzle_state.h"
#include "tests/support/screen_reader.h"

inline void PrintTo(const Cell& c, std::ostream* os) {
  *os << "'" << (c.code >= 32 && c.code < 127 ? static_cast<char>(c.code) : '?') << "' ("
      << int{c.code} << ") " << int{c.foreground} << " on " << int{c.background};
}

// Cells as the puzzle shows them: normal text is colour on black,
// highlighted text black on colour.
inline void PrintTo(const Selection& s, std::ostream* os) {
  *os << "(" << s.firstRow << ", " << s.firstColumn << ") to (" << s.lastRow << ", "
      << s.lastColumn << ")";
}

inline Cell normal(char code, int colour) {
  return Cell{static_cast<unsigned char>(code), static_cast<unsigned char>(colour), 0};
}
inline Cell reversed(char code, int colour) {
  return Cell{static_cast<unsigned char>(code), 0, static_cast<unsigned char>(colour % 8)};
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startConsole(player);
    puzzle = PuzzleState{};
    initWordList();
    armF10Trap();
    setF10Handler(exitHandler);
    initGrid();
  }

  // A step the game never waited for would skip its checks unseen.
  void TearDown() override { EXPECT_EQ(player.stepsLeft(), 0) << "steps of the script never ran"; }

  // The colour choice made without showing it: as chooseColour leaves it.
  void usePuzzleColour(float colour) {
    setPuzzleColour(colour);
    setColour(puzzleColourNumber(), 0);
  }

  // Runs what ends the program and returns its exit status (-1 if it did not).
  template <typename Run>
  static int exitStatusOf(Run run) {
    try {
      run();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }

  ScriptedPlayer player;
};
