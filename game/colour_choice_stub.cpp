// Placeholder; replaced by colour_choice.cpp.
#include "game/screens.h"

void chooseColour() {}
