// Placeholder; replaced by title_screen.cpp.
#include "game/screens.h"

std::string_view titleLines[13];
double titleColumns[12];
void showTitleScreen() {}
