// Placeholder; replaced by text_screens.cpp.
#include "game/screens.h"

void showDisclaimerScreen() {}
void showOrderingNotice() {}
