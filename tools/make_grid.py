#!/usr/bin/env python3
"""Builds the letter grid of the built-in puzzle.

Places the twenty words along their answer entries and fills the other cells
with letters chosen so that no word of the list can be read anywhere in the
grid, in any of the eight directions, except along its own entry (the
three-letter palindrome reads from both ends there), and so that no rude word
appears. Prints the nineteen grid rows as C++ string literals, ready for
puzzle/puzzle_data.cpp. Deterministic: the same seed gives the same grid.

    python3 tools/make_grid.py [seed]
"""
import codecs
import random
import sys

ROWS, LENGTH = 19, 20

# Word k, in list order. Keep in step with puzzle/puzzle_data.cpp.
WORDS = [
    "TRACTOR", "SHEEP", "HORSE", "GEESE", "CATTLE", "FENCE", "BARN",
    "HAYSTACK", "ORCHARD", "DONKEY", "GOAT", "LAMB", "WHEAT", "STRAW",
    "ROOSTER", "PIGLET", "MILK", "EWE", "FARMYARD", "DAIRY",
]

# (word, first row, first column, last row, last column) on the screen;
# letter p of grid row r stands at column 2p - 1.
ANSWERS = [
    (1, 11, 25, 11, 13), (2, 19, 1, 15, 9), (3, 2, 9, 2, 1),
    (4, 1, 39, 5, 31), (5, 13, 39, 18, 39), (6, 19, 37, 15, 29),
    (7, 2, 11, 5, 5), (8, 8, 3, 8, 17), (9, 7, 21, 1, 33),
    (10, 6, 19, 1, 19), (11, 14, 1, 14, 7), (12, 5, 39, 8, 33),
    (13, 19, 17, 15, 25), (14, 19, 11, 15, 3), (15, 7, 27, 13, 27),
    (16, 18, 33, 18, 23), (17, 6, 9, 6, 15), (18, 17, 1, 15, 5),
    (19, 12, 1, 12, 15), (20, 10, 31, 10, 39), (18, 15, 5, 17, 1),
]

# Words that must never show up; rot13 so that this file does not spell them.
RUDE = codecs.encode(
    "nff nefr shpx fuvg cvff phag qvpx pbpx gvg gvgf snt penc qnza fyhg "
    "juber ovgpu ohz cbb jnax gjng cevpx abo xabo frk cbea phz sneg ohgg "
    "obbo gheq wvmm ubzb anmv onfgneq obyybpx gbffre fchax", "rot13").split()

# Filler drawn roughly as often as letters occur in English text.
FILLER = ("eeeeeeeeeeeetttttttttaaaaaaaaoooooooiiiiiiinnnnnnnsssssshhhhhhrrrrrr"
          "ddddllllcccuuummmwwffggyyppbbvkjxqz")

DIRECTIONS = [(0, 1), (0, -1), (-1, 0), (1, 0), (-1, 1), (-1, -1), (1, 1), (1, -1)]


def entry_cells(first_row, first_col, last_row, last_col):
    """Grid cells (row, position), both 1-based, from the first to the last."""
    p1, p2 = (first_col + 1) // 2, (last_col + 1) // 2
    dr = (last_row > first_row) - (last_row < first_row)
    dp = (p2 > p1) - (p2 < p1)
    steps = max(abs(last_row - first_row), abs(p2 - p1))
    assert first_col % 2 == 1 and last_col % 2 == 1
    assert (first_row + dr * steps, p1 + dp * steps) == (last_row, p2), "not a line"
    return [(first_row + dr * i, p1 + dp * i) for i in range(steps + 1)]


def place(grid):
    owner = {}
    for word, *ends in ANSWERS[:20]:
        cells = entry_cells(*ends)
        text = WORDS[word - 1].lower()
        assert len(cells) == len(text), f"word {word} does not fit its entry"
        for (r, p), letter in zip(cells, text):
            assert (r, p) not in owner, f"words {owner[(r, p)]} and {word} share a cell"
            owner[(r, p)] = word
            grid[r][p] = letter
    return owner


def lines_spelling(grid, text):
    """Every placement of text in the grid, as a tuple of cells."""
    found = []
    for r in range(1, ROWS + 1):
        for p in range(1, LENGTH + 1):
            for dr, dp in DIRECTIONS:
                cells = [(r + dr * i, p + dp * i) for i in range(len(text))]
                if all(1 <= cr <= ROWS and 1 <= cp <= LENGTH for cr, cp in cells) and \
                        "".join(grid[cr][cp] for cr, cp in cells) == text:
                    found.append(tuple(cells))
    return found


def offences(grid):
    """Cell lists of stray list words and of rude words."""
    own = {frozenset(entry_cells(*ends)) for _, *ends in ANSWERS}
    bad = []
    for word in WORDS:
        bad += [c for c in lines_spelling(grid, word.lower()) if frozenset(c) not in own]
    for word in RUDE:
        bad += lines_spelling(grid, word)
    return bad


def build(seed):
    rng = random.Random(seed)
    grid = [[None] * (LENGTH + 1) for _ in range(ROWS + 1)]
    owner = place(grid)
    free = [(r, p) for r in range(1, ROWS + 1) for p in range(1, LENGTH + 1)
            if (r, p) not in owner]
    for r, p in free:
        grid[r][p] = rng.choice(FILLER)
    for _ in range(10000):
        bad = offences(grid)
        if not bad:
            return grid
        choices = [c for c in bad[0] if c not in owner]
        if not choices:
            sys.exit(f"the placed words alone spell {bad[0]}: change the words")
        r, p = rng.choice(choices)
        grid[r][p] = rng.choice(FILLER)
    sys.exit("no clean grid found")


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    grid = build(seed)
    for r in range(1, ROWS + 1):
        row = "".join(grid[r][1:])
        print(f'    "{row}",')


if __name__ == "__main__":
    main()
