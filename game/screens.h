// The introductory screens and the colour choice.
#pragma once

void showTitleScreen();

void showDisclaimerScreen();
void showOrderingNotice();

void chooseColour();
