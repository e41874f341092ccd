"""Turns the text of `tmux capture-pane -p -e` into a grid of cells.

Each cell is (character, foreground, background) in PC colour numbers
(0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
8..15 their light forms). ANSI numbers its colours in another order (1 red,
4 blue, 3 yellow, 6 cyan), so every colour is mapped back here and the tests
compare cells, never escape strings.

The default colours of the pane count as 7 on 0. tmux leaves out cells that
were only cleared and never written, so those read as blanks in 7 on 0 too:
a cleared blank's colours say nothing, and the tests check only its
character. A written blank shows its background but no foreground, so
`Cell.looks_like` compares blanks by their background alone.
"""

import re
from typing import NamedTuple

ROWS = 25
COLUMNS = 80

# ANSI colour index -> PC colour number (and back: the map is its own inverse).
ANSI_TO_PC = (0, 4, 2, 6, 1, 5, 3, 7)

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
# tmux writes cells drawn from the line-drawing set as SO, the set's
# character, SI; the game draws its blocks from these three.
SHIFT_OUT, SHIFT_IN = "\x0e", "\x0f"
LINE_DRAWING = {"0": "\u2588", "a": "\u2592", "h": "\u2591"}
OTHER_ESCAPE = re.compile(r"\x1b")


class Cell(NamedTuple):
    char: str
    fg: int
    bg: int

    def looks_like(self, other):
        """Equal as the player sees it: a blank shows no foreground."""
        if self.char == " " and other.char == " ":
            return self.bg == other.bg
        return self == other


BLANK = Cell(" ", 7, 0)


def ansi_to_pc(index):
    """Maps an ANSI colour 0..15 (as in 30-37/90-97 or 38;5;n) to PC 0..15."""
    if not 0 <= index <= 15:
        raise ValueError(f"colour {index} is outside the 16 text colours")
    return ANSI_TO_PC[index % 8] + (8 if index >= 8 else 0)


class _Pen:
    """The attributes tmux says are in effect for the next characters."""

    def __init__(self, keep_defaults=False):
        self.keep_defaults = keep_defaults
        self.reset()

    def reset(self):
        self.fg = None  # None: the pane's default
        self.bg = None
        self.bold = False
        self.reverse = False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in params.replace(":", ";").split(";")]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                self.reset()
            elif code == 1:
                self.bold = True
            elif code == 22:
                self.bold = False
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.fg = code - 30
            elif 90 <= code <= 97:
                self.fg = code - 90 + 8
            elif 40 <= code <= 47:
                self.bg = code - 40
            elif 100 <= code <= 107:
                self.bg = code - 100 + 8
            elif code == 39:
                self.fg = None
            elif code == 49:
                self.bg = None
            elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if code == 38:
                    self.fg = codes[i + 2]
                else:
                    self.bg = codes[i + 2]
                i += 2
            else:
                # Blink, underline, italics, true colour: nothing the screen
                # should ever show, so say so rather than guess.
                raise ValueError(f"unexpected SGR code {code} in {params!r}")
            i += 1

    def cell(self, char):
        default_fg, default_bg = (None, None) if self.keep_defaults else (7, 0)
        fg = default_fg if self.fg is None else ansi_to_pc(self.fg)
        bg = default_bg if self.bg is None else ansi_to_pc(self.bg)
        if self.bold and self.fg is not None and self.fg < 8:
            fg += 8  # bold with a dark colour shows its light form
        if self.reverse:
            fg, bg = bg, fg
        return Cell(char, fg, bg)


def parse(text, rows=ROWS, columns=COLUMNS, keep_defaults=False):
    """Returns rows x columns cells (0-based lists) from a capture. With
    keep_defaults the pane's default colours read as None, not 7 on 0, and
    so do the cells never written, which the capture leaves out: a black
    cell the program wrote and one it left to the terminal then differ."""
    blank = Cell(" ", None, None) if keep_defaults else BLANK
    pen = _Pen(keep_defaults)
    line_drawing = False
    grid = []
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for line in lines[:rows]:
        row = []
        pos = 0
        while pos < len(line):
            match = SGR.match(line, pos)
            if match:
                pen.apply(match.group(1))
                pos = match.end()
                continue
            if OTHER_ESCAPE.match(line, pos):
                raise ValueError(f"unexpected escape in capture: {line[pos:pos + 12]!r}")
            if line[pos] in (SHIFT_OUT, SHIFT_IN):
                line_drawing = line[pos] == SHIFT_OUT
                pos += 1
                continue
            char = line[pos]
            if line_drawing and char != " ":
                if char not in LINE_DRAWING:
                    raise ValueError(f"unexpected line-drawing character {char!r}")
                char = LINE_DRAWING[char]
            row.append(pen.cell(char))
            pos += 1
        if len(row) > columns:
            raise ValueError(f"capture line of {len(row)} cells: {line!r}")
        row.extend([blank] * (columns - len(row)))
        grid.append(row)
    while len(grid) < rows:
        grid.append([blank] * columns)
    return Screen(grid)


class Screen:
    """A captured picture, addressed like the game: row 1..25, column 1..80."""

    def __init__(self, grid):
        self.grid = grid

    def cell(self, row, column):
        return self.grid[row - 1][column - 1]

    def text(self, row, column, length):
        return "".join(c.char for c in self.grid[row - 1][column - 1:column - 1 + length])

    def line(self, row):
        return self.text(row, 1, COLUMNS)

    def has_text(self, row, column, text):
        return self.text(row, column, len(text)) == text

    def is_blank(self, row, first=1, last=COLUMNS):
        return self.text(row, first, last - first + 1).strip() == ""

    def all_blank(self):
        return all(self.is_blank(r) for r in range(1, len(self.grid) + 1))

    def dump(self):
        """The characters, numbered by row, for failure messages."""
        return "\n".join(f"{r + 1:2}|{''.join(c.char for c in row)}|"
                         for r, row in enumerate(self.grid))
