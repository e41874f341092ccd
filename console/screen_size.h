// The size of the console's screen, in character cells.
#pragma once

constexpr int screenRows = 25;
constexpr int screenColumns = 80;
