// Terminals of every kind a description can tell of, and the picture each
// shows for a screen model, for tests that run the same checks on all.
#pragma once

#include <string_view>
#include <vector>

#include "console/cell.h"
#include "console/terminal_description.h"

struct TerminalKind {
  const char* what;
  TerminalDescription terminal;
};

// 16 colours with bce in UTF-8 (the xterm-like default) first, then 8
// colours, no bce, the line-drawing set (designated, and shifted in and out
// as on the Linux console), stand-ins, and mixes of them.
std::vector<TerminalKind> terminalKinds();

void setControl(ControlString& s, std::string_view text);

// What such a terminal shows for model: outside UTF-8 the blocks the
// line-drawing set has as themselves, the others as stand-ins (light shade
// ':', medium shade '#', the full block as a blank in its foreground
// colour: a reversed blank), any other code above 126 as '?'.
void expectedPicture(const TerminalDescription& terminal, const ScreenModel& model,
                     ScreenModel& picture);
