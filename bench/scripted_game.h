// One scripted game from the title to the end: a key for each of the three
// introductory screens, colour 12, all 20 words found in list order with the
// moves a player would make from (1, 1), two misses, and a key on the
// victory screen.
#pragma once

#include <string>
#include <vector>

#include "bench/recording_device.h"

enum FrameLabel {
  labelIntro = 0,      // title, disclaimer, ordering notice, colour choice
  labelFirstDraw,      // the first drawing of the puzzle screen and its selection
  labelDrawAfterMatch,  // a drawing after a match, and its selection
  labelDrawAfterMiss,   // a drawing after a miss, and its selection
  labelVictory,        // the victory screen, then the exit
};

// The keys of the scripted game, in order, one string per key.
std::vector<std::string> scriptedKeys();

// Plays the scripted game through the game's routines one by one (the same
// order as runGame), labelling the frames. Returns the exit status.
int playScriptedRoutines(RecordingDevice& device);

// Plays the same script through runGame itself.
int playScriptedRunGame(RecordingDevice& device);

// Keys that walk the selection cursor from (row, column) to (toRow,
// toColumn): diagonal steps first, then straight ones, no wrapping.
void appendWalk(std::vector<std::string>& keys, int& row, int& column, int toRow, int toColumn);
