// The run from start to exit: the start-up sequence, the play loop and the
// one routine that ends every run.
#pragma once

// The body of main: set-up, introductory screens, play, victory, exit.
[[noreturn]] void runGame();

// Passes of draw, select, match until every word is found.
void playPuzzle();

// Clears the screen, sets 7 on 0 and ends the program. Also the F10 handler.
[[noreturn]] void exitHandler();
