// Placeholder screens; each is replaced by its own file.
#include "game/screens.h"

std::string_view titleLines[13];
double titleColumns[12];
void showTitleScreen() {}
void showDisclaimerScreen() {}
void showOrderingNotice() {}
void chooseColour() {}
