// The console's request to a terminal too small for the screen to grow,
// and when the player's own size is asked back. Plain values only: the
// hand-over reads it from signal handlers.
#pragma once

#include "console/screen_size.h"

struct SizeRequest {
  int playerRows = 0;  // the size the terminal had when it was asked
  int playerColumns = 0;
  int askedRows = 0;  // 0: nothing asked
  int askedColumns = 0;

  // Room for the screen from a terminal of rows x columns: at least 25
  // rows and 80 columns, a taller or wider terminal keeping its own.
  static SizeRequest forScreen(int rows, int columns) {
    return SizeRequest{rows, columns, rows > screenRows ? rows : screenRows,
                       columns > screenColumns ? columns : screenColumns};
  }

  bool asked() const { return askedRows != 0; }

  // The player's size goes back only where the request is what changed
  // it: the terminal still has the size asked, and it is not the player's.
  bool givesBack(int rows, int columns) const {
    return asked() && rows == askedRows && columns == askedColumns &&
           (rows != playerRows || columns != playerColumns);
  }
};
