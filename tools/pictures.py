#!/usr/bin/env python3
"""Draws the README's pictures from the game's real output.

Plays the game in an 80 x 25 tmux pane (the end-to-end tests' driver),
reads the pane's cells back with `capture-pane -e`, and draws each cell as
a terminal with the standard PC text colours would: the letters in DejaVu
Sans Mono (rendered once by ImageMagick), the shade and block characters
as pixel patterns filling their cells, the underline cursor where the pane
has it. Writes three PNG images:

    title.png     the title screen
    puzzle.png    the puzzle screen in colour 10 with five words found
    victory.png   the victory screen with its message

    python3 tools/pictures.py [BUILD [OUTDIR]]

BUILD (default build) must hold the game and the tests' puzzle_tables
helper (`make build`); OUTDIR defaults to doc/pictures. Needs tmux,
ImageMagick (`convert`) and fonts-dejavu-core.
"""

import os
import shutil
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import game_flow as flow  # noqa: E402

CELL_WIDTH, CELL_HEIGHT = 10, 20
FONT, POINT_SIZE, BASELINE = "DejaVu-Sans-Mono", 16, 15
PUZZLE_COLOUR = 10
FOUND = (1, 4, 9, 13, 17)  # answer entries found in the puzzle picture

# The standard PC text colours 0..15.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
CURSOR_COLOUR = 7  # the game sets the cursor light grey
LEVELS = 4  # shades between a cell's two colours at a letter's soft edges


# -- glyphs ---------------------------------------------------------------------

def glyph_masks(characters):
    """{character: CELL_HEIGHT rows of CELL_WIDTH coverage levels 0..LEVELS},
    drawn by ImageMagick in one call, one slot per character."""
    characters = sorted(set(characters))
    slot = 2 * CELL_WIDTH
    command = ["convert", "-size", f"{slot * len(characters)}x{CELL_HEIGHT}", "xc:black",
               "-font", FONT, "-pointsize", str(POINT_SIZE), "-fill", "white"]
    for i, ch in enumerate(characters):
        quoted = ch.replace("\\", "\\\\").replace("'", "\\'").replace("%", "%%")
        command += ["-draw", f"text {i * slot},{BASELINE} '{quoted}'"]
    command += ["-depth", "8", "gray:-"]
    data = subprocess.run(command, capture_output=True, check=True).stdout
    width = slot * len(characters)
    masks = {}
    for i, ch in enumerate(characters):
        masks[ch] = [[round(data[y * width + i * slot + x] * LEVELS / 255)
                      for x in range(CELL_WIDTH)] for y in range(CELL_HEIGHT)]
    return masks


def block_mask(char):
    """The shade characters as terminals draw them: a quarter, a half or all
    of the cell's pixels in the letter colour."""
    rows = []
    for y in range(CELL_HEIGHT):
        if char == flow.FULL_BLOCK:
            rows.append([LEVELS] * CELL_WIDTH)
        elif char == flow.MEDIUM_SHADE:
            rows.append([LEVELS if (x + y) % 2 == 0 else 0 for x in range(CELL_WIDTH)])
        else:  # light shade
            rows.append([LEVELS if x % 2 == 0 and y % 2 == 0 else 0 for x in range(CELL_WIDTH)])
    return rows


BLOCKS = (flow.LIGHT_SHADE, flow.MEDIUM_SHADE, flow.FULL_BLOCK)


# -- drawing --------------------------------------------------------------------

def mix(fg, bg, level):
    return tuple(round(b + (f - b) * level / LEVELS) for f, b in zip(PALETTE[fg], PALETTE[bg]))


def draw(screen, cursor):
    """The picture as rows of RGB tuples."""
    text = {c.char for row in screen.grid for c in row if c.char not in BLOCKS}
    masks = glyph_masks(text)
    masks.update({b: block_mask(b) for b in BLOCKS})
    rows = [[None] * (80 * CELL_WIDTH) for _ in range(25 * CELL_HEIGHT)]
    for r, line in enumerate(screen.grid):
        for c, cell in enumerate(line):
            mask = masks[cell.char]
            for y in range(CELL_HEIGHT):
                out = rows[r * CELL_HEIGHT + y]
                for x in range(CELL_WIDTH):
                    out[c * CELL_WIDTH + x] = mix(cell.fg, cell.bg, mask[y][x])
    row, column, shown = cursor
    if shown:
        for y in (CELL_HEIGHT - 2, CELL_HEIGHT - 1):
            for x in range(CELL_WIDTH):
                rows[(row - 1) * CELL_HEIGHT + y][(column - 1) * CELL_WIDTH + x] = \
                    PALETTE[CURSOR_COLOUR]
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def write_png(path, rows):
    """An 8-bit palette PNG when the picture has at most 256 colours (they
    all do: 16 colours and a few mixes), RGB otherwise."""
    height, width = len(rows), len(rows[0])
    colours = sorted({p for row in rows for p in row})
    if len(colours) <= 256:
        index = {p: i for i, p in enumerate(colours)}
        raw = b"".join(b"\0" + bytes(index[p] for p in row) for row in rows)
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        extra = chunk(b"PLTE", b"".join(bytes(p) for p in colours))
    else:
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        extra = b""
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# -- playing --------------------------------------------------------------------

def capture(game, path):
    write_png(path, draw(game.screen(), game.cursor()))
    print(path, os.path.getsize(path), "bytes")


def play(outdir):
    game = flow.start()
    try:
        flow.wait_title(game)
        capture(game, os.path.join(outdir, "title.png"))
        flow.to_colour_prompt(game)
        game.send(str(PUZZLE_COLOUR).encode() + flow.ENTER)
        flow.wait_puzzle(game)
        for n in FOUND:
            flow.find(game, n)
        capture(game, os.path.join(outdir, "puzzle.png"))
        found_words = {flow.entry(n)[0] for n in FOUND}
        rest = [n for n in range(1, 21) if flow.entry(n)[0] not in found_words]
        for n in rest[:-1]:
            flow.find(game, n)
        word, first, last = flow.entry(rest[-1])
        flow.select(game, first, last)
        game.wait_text(13, 12, flow.VICTORY_LINE)
        game.wait_cursor(14, 1)
        capture(game, os.path.join(outdir, "victory.png"))
        game.send(b"\x1b[21~")  # F10
        game.wait_exit()
    finally:
        game.close()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    outdir = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                             else os.path.join(ROOT, "doc", "pictures"))
    for tool, package in (("tmux", "tmux"), ("convert", "imagemagick")):
        if shutil.which(tool) is None:
            sys.exit(f"pictures.py: {tool} not found: install {package}")
    flow.BINARY = os.path.join(build, "wordsearch")
    flow.TABLES = os.path.join(build, "tests", "puzzle_tables")
    for path in (flow.BINARY, flow.TABLES):
        if not os.access(path, os.X_OK):
            sys.exit(f"pictures.py: {path} not built (make build)")
    os.makedirs(outdir, exist_ok=True)
    play(outdir)


if __name__ == "__main__":
    main()
