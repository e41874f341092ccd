"""What a player knows about the game: where the words lie, which keys move
the cursor, what each screen says, and how to get from one screen to the next.
"""

import subprocess

import driver

ENTER = b"\r"
BINARY = None  # set by run_e2e.py from the command line
TABLES = None  # the puzzle_tables helper, set by run_e2e.py from --tables


class PuzzleTables:
    """The built-in puzzle as the program's own tables hold it, printed by
    the puzzle_tables helper: the tests keep no copy of their own."""

    def __init__(self, helper):
        if helper is None:
            raise RuntimeError("run_e2e.py needs --tables PATH for this test")
        output = subprocess.run([helper], capture_output=True, text=True, check=True,
                                timeout=20).stdout
        self.words, self.rows, self.answers = {}, {}, {}
        for line in output.splitlines():
            kind, n, *rest = line.split()
            if kind == "word":
                self.words[int(n)] = rest[0]
            elif kind == "row":
                self.rows[int(n)] = rest[0]
            elif kind == "answer":
                word, r, c, lr, lc = map(int, rest)
                # (word, (first row, column), (last row, column)), in the
                # order the game tries them.
                self.answers[int(n)] = (word, (r, c), (lr, lc))


_tables = None


def tables():
    global _tables
    if _tables is None:
        _tables = PuzzleTables(TABLES)
    return _tables


def entry(n):
    """Answer entry n (1..21)."""
    return tables().answers[n]


def word_length(word):
    """The length of word number word (1..20)."""
    return len(tables().words[word])


def cells_of(n):
    """The screen cells of answer entry n, first letter to last."""
    _, (r, c), (lr, lc) = entry(n)
    dr = (lr > r) - (lr < r)
    dc = 2 * ((lc > c) - (lc < c))
    cells = [(r, c)]
    while (r, c) != (lr, lc):
        r, c = r + dr, c + dc
        cells.append((r, c))
    return cells


def centred(text):
    """Start column of a centred line: 40 - L/2, halves to the even side."""
    return round(40 - len(text) / 2)


def path(start, target):
    """Digit keys that move the cursor from start to target inside the grid."""
    (r, c), (tr, tc) = start, target
    dr, dk = tr - r, (tc - c) // 2
    keys = []
    diagonal = {(-1, -1): "7", (-1, 1): "9", (1, -1): "1", (1, 1): "3"}
    while dr and dk:
        sr, sk = (dr > 0) - (dr < 0), (dk > 0) - (dk < 0)
        keys.append(diagonal[(sr, sk)])
        dr, dk = dr - sr, dk - sk
    keys += ["2" if dr > 0 else "8"] * abs(dr)
    keys += ["6" if dk > 0 else "4"] * abs(dk)
    return "".join(keys).encode()


# -- the screens' fixed texts ------------------------------------------------

TITLE_FIXED = (  # row, column, text
    (9, 30, "ORIGINAL PROGRAM BY:"), (10, 36, "BRANNOCK"),
    (11, 31, "PRODUCT DESIGN BY:"), (12, 36, "ELSWITH"),
    (13, 34, "PRESENTED BY:"), (14, 34, "QUILLFEN (R)"),
    (17, 33, "REGISTERED BY:"), (18, 35, "YOUR NAME!"),
)
TITLE_FREE_ROWS = (8, 15, 16)  # the puzzle's title and the address: centred
TITLE_PROMPT = (24, 29, "PRESS ANY KEY TO GO ON")

TEXT_PROMPT = (23, 34, "PRESS ANY KEY TO GO ON.")

DISCLAIMER = (  # row, column, text, foreground, background
    (1, 30, "DISCLAIMER AND RULES", 7, 0),
    (2, 1, "DUE TO THE LARGE NUMBER OF CLONE PC'S, WE HAVE NO WAY OF KNOWING", 7, 0),
    (3, 1, "IF THIS PROGRAM WILL WORK ON YOUR PC.  I AM TO GUESS THAT IF YOU", 7, 0),
    (4, 1, "GOT THE PROGRAM TO LOAD AND MADE IT THIS FAR, IT'LL PROBABLY WORK.", 7, 0),
    (5, 1, "BUT LIKE I STATED ABOVE I HAVE NO WAY OF KNOWING.", 7, 0),
    (6, 1, "QUILLFEN, BRANNOCK, AND ELSWITH", 7, 0),
    (7, 1, "ARE NOT RESPONSIBLE FOR THE ACTIONS OF THIS PROGRAM", 7, 0),
    (8, 1, "WE ARE NOT LIABLE FOR ANY DAMAGES TO YOUR SYSTEM.", 7, 0),
    (9, 1, "WE ARE NOT LIABLE FOR THE ABILITY TO USE OR INABILITY TO USE THIS PROGRAM", 7, 0),
    (10, 1, "THERE IS NO WARRANTY, WRITTEN OR IMPLIED.", 7, 0),
    (12, 1, "RULES:", 7, 0),
    (13, 1, "PLACE THE UNDERLINE (_) UNDER THE FIRST LETTER OF A WORD YOU FIND", 7, 0),
    (14, 1, "PRESS <enter> (RETURN).  THEN PLACE THE (_) UNDER THE LAST LETTER OF", 7, 0),
    (15, 1, "THAT WORD.  IF YOU ARE CORRECT IT WILL BECOME ", 7, 0),
    (15, 47, "(HIGHLIGHTED)", 0, 7),
    (15, 60, " ON THE SCREEN", 7, 0),
    (16, 1, "AND THE WORD YOU HAVE FOUND WILL BECOME ", 7, 0),
    (16, 41, "HIGHLIGHTED", 0, 7),
    (16, 52, ".", 7, 0),
    (17, 1, "WHEN YOU HAVE FOUND THEM ALL, YOU WIN.", 7, 0),
    (19, 1, "MOVE:", 7, 0),
    (20, 1, "TO MOVE THE UNDERLINE (_) USE THE KEYS (4=LEFT 6=RIGHT 9=UP AND RIGHT", 7, 0),
    (21, 1, "7=UP AND LEFT 8=UP AND 2=DOWN) WITH YOUR <number lock> ON.", 7, 0),
    (23, 34, "PRESS ANY KEY TO GO ON.", 7, 0),
)
DISCLAIMER_BLANK_ROWS = (11, 18, 22, 24, 25)

ORDERING = (
    (7, 1, "THE NAME YOU WANT TO APPEAR ON THE FRONT MUST BE 40 CHARACTERS OR LESS"),
    (8, 1, "INCLUDING SPACES."),
    (10, 1, "WE WILL NOT PUT DIRTY OR VULGER LANGUAGE ON THE FRONT SCREEN."),
    (11, 1, "THE TERMS (DIRTY AND VULGER) ARE SUBJECT TO OUR INTERPITATION."),
    (23, 34, "PRESS ANY KEY TO GO ON."),
)
ORDERING_BLANK_ROWS = (1, 3, 6, 9) + tuple(range(12, 23)) + (24, 25)

COLOUR_PROMPT = "PLEASE TYPE THE BACKGROUND COLOR YOU PREFER:"
MISS_LINE = "YOU HAVE MADE AN ERROR... PRESS ANY KEY TO GO ON."
VICTORY_LINE = " CONGRADULATIONS! YOU HAVE COMPLETED THIS WORD SEARCH! "
EXIT_HINT = "(F10=EXIT)"
LIGHT_SHADE, MEDIUM_SHADE, FULL_BLOCK = "\u2591", "\u2592", "\u2588"


def size_message(rows, columns):
    """The line a terminal of rows x columns shows while it is too small, and
    its place (row, column): the longest form that fits, centred."""
    what = "wider" if rows >= 25 else "taller" if columns >= 80 else "taller and wider"
    line = what.capitalize() + ", or F10"
    for form in (f"Make the window {what}, or F10 / Ctrl+C to leave",
                 f"wordsearch needs 80 x 25: make the window {what}, or F10 / Ctrl+C to leave"):
        if len(form) <= columns:
            line = form
    line = line[:columns]
    return (rows + 1) // 2, (columns - len(line)) // 2 + 1, line


def chart_place(i):
    """Row and column of the digits of colour number i on the chart."""
    return (i - 1) // 5 + 1, 14 * ((i - 1) % 5) + 2


# -- getting from screen to screen ------------------------------------------

def start():
    return driver.Game(BINARY)


def title_shown(s):
    return s.has_text(*TITLE_PROMPT) and s.has_text(9, 30, "ORIGINAL PROGRAM BY:")


def disclaimer_shown(s):
    return s.has_text(1, 30, "DISCLAIMER AND RULES") and s.has_text(*TEXT_PROMPT)


def ordering_shown(s):
    return s.has_text(*ORDERING[0]) and s.has_text(*TEXT_PROMPT)


def colour_prompt_shown(s):
    return s.has_text(5, 1, COLOUR_PROMPT) and s.has_text(3, 58, "15")


def wait_title(game):
    return game.wait(title_shown, "the title screen and its prompt")


def wait_disclaimer(game):
    return game.wait(disclaimer_shown, "the disclaimer and rules")


def wait_ordering(game):
    return game.wait(ordering_shown, "the ordering notice")


def wait_colour_prompt(game):
    screen = game.wait(colour_prompt_shown, "the colour chart and prompt")
    game.wait_cursor(5, len(COLOUR_PROMPT) + 1)
    return screen


def to_colour_prompt(game):
    wait_title(game)
    game.send(b" ")
    wait_disclaimer(game)
    game.send(b" ")
    wait_ordering(game)
    game.send(b" ")
    return wait_colour_prompt(game)


def puzzle_shown(s):
    return (s.has_text(21, 1, EXIT_HINT) and s.cell(20, 40).char == LIGHT_SHADE
            and all(not s.is_blank(k, 41, 41) for k in range(1, 21)))


def wait_puzzle(game):
    """The puzzle screen fully drawn and waiting at the top-left letter."""
    game.wait(puzzle_shown, "the puzzle screen")
    game.wait_cursor(1, 1)
    return game.screen()


def to_puzzle(game, colour):
    to_colour_prompt(game)
    game.send(str(colour).encode() + ENTER)
    return Puzzle(wait_puzzle(game))


class Puzzle:
    """The grid and word list as the first drawing of the puzzle screen shows them."""

    def __init__(self, screen):
        self.screen = screen
        self.letters = {(r, c): screen.cell(r, c).char
                        for r in range(1, 20) for c in range(1, 40, 2)}
        self.words = [screen.text(k, 41, 8).strip() for k in range(1, 21)]

    def spelled(self, n):
        return "".join(self.letters[cell] for cell in cells_of(n))


def select(game, first, last, second_enter=ENTER):
    """Marks first, then last, starting from the top-left letter."""
    game.send(path((1, 1), first) + ENTER)
    game.send(path(first, last) + second_enter)


def wait_found(game, word):
    """Word's list entry reversed (black on a colour; the tests check which)
    and the next selection waiting at (1, 1)."""
    def reversed_in_list(s):
        return all(s.cell(word, 41 + i).fg == 0 and s.cell(word, 41 + i).bg != 0
                   for i in range(word_length(word)))
    game.wait(reversed_in_list, f"word {word} highlighted in the list")
    game.wait_cursor(1, 1)


def find(game, n):
    word, first, last = entry(n)
    select(game, first, last)
    wait_found(game, word)


# -- the puzzle screen as it must look -----------------------------------------

def run(test):
    """Starts the game for one test; the tmux server goes when the test ends."""
    game = start()
    test.addCleanup(game.close)
    return game


def puzzle_picture(puzzle, colour, found=()):
    """Every cell of the puzzle screen with the answer entries in found
    highlighted: {(row, column): Cell}. Blanks are Cell(" ", None, None)."""
    from cells import Cell
    normal, reverse = (colour, 0), (0, colour % 8)
    blank = Cell(" ", None, None)
    picture = {(r, c): blank for r in range(1, 26) for c in range(1, 81)}
    for (r, c), letter in puzzle.letters.items():
        picture[(r, c)] = Cell(letter.lower(), *normal)
    found_words = set()
    for n in found:
        found_words.add(entry(n)[0])
        for cell in cells_of(n):
            picture[cell] = Cell(puzzle.letters[cell].upper(), *reverse)
    for r in range(1, 20):
        picture[(r, 40)] = Cell(LIGHT_SHADE, *normal)
    for c in range(1, 41):
        picture[(20, c)] = Cell(LIGHT_SHADE, *normal)
    for i, ch in enumerate(EXIT_HINT):
        picture[(21, 1 + i)] = Cell(ch, *normal)
    for k, word in enumerate(puzzle.words, start=1):
        for i, ch in enumerate(word):
            picture[(k, 41 + i)] = Cell(ch, *(reverse if k in found_words else normal))
    return picture


def picture_differences(screen, picture):
    """Cells that differ, as text; a blank is checked by its character only."""
    wrong = []
    for (r, c), want in sorted(picture.items()):
        got = screen.cell(r, c)
        if got.char != want.char or (want.char != " " and got != want):
            wrong.append(f"({r},{c}) {got} expected {want}")
    return wrong


def assert_picture(screen, picture):
    wrong = picture_differences(screen, picture)
    if wrong:
        raise AssertionError(f"{len(wrong)} cells differ:\n" + "\n".join(wrong[:12])
                             + "\n" + screen.dump())


def assert_blank(screen):
    if not screen.all_blank():
        raise AssertionError("the screen is not cleared:\n" + screen.dump())


def wait_cursor_shown(game):
    """After the run: the cursor visible again, wherever it stands."""
    game.wait(lambda s: game.cursor()[2] == 1, "the cursor shown")
