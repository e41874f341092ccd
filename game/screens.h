// The introductory screens and the colour choice.
#pragma once

#include <string_view>

extern std::string_view titleLines[13];  // 0..12
extern double titleColumns[12];          // 0..11
void showTitleScreen();

void showDisclaimerScreen();
void showOrderingNotice();

void chooseColour();
