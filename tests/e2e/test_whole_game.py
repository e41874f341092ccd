"""A whole game played as a player would, from the title to the victory."""

import re
import unittest

import game_flow as flow
from cells import Cell
from game_flow import ENTER

COLOUR = 12  # light red; as a background it shows as red, 4


class ScreenChecks(unittest.TestCase):
    """Checks of one screen's picture, shared by the tests of the run."""

    def check_line(self, screen, row, pieces):
        """Row holds exactly these (column, text, fg, bg) pieces, blank elsewhere."""
        expected = [" "] * 80
        for column, text, _, _ in pieces:
            expected[column - 1:column - 1 + len(text)] = text
        self.assertEqual(screen.line(row), "".join(expected), f"row {row}")
        for column, text, fg, bg in pieces:
            for i, ch in enumerate(text):
                self.assert_looks(screen.cell(row, column + i), Cell(ch, fg, bg),
                                  f"row {row}, column {column + i}")

    def assert_looks(self, got, want, where):
        self.assertTrue(got.looks_like(want), f"{where}: {got} expected {want}")

    def check_title(self, screen):
        lines = list(flow.TITLE_FIXED)
        for row in flow.TITLE_FREE_ROWS:  # free wording, upper case, centred
            text = screen.text(row, 20, 41).strip()
            self.assertRegex(text, r"^[^a-z]+$", f"row {row}")
            lines.append((row, flow.centred(text), text))
        for row, column, text in lines:
            self.check_line(screen, row, [(19, flow.FULL_BLOCK, *screen.cell(row, 19)[1:]),
                                          (column, text, 7, 0),
                                          (61, flow.FULL_BLOCK, *screen.cell(row, 61)[1:])])
        border = ([(6, c) for c in range(19, 62)] + [(20, c) for c in range(19, 62)]
                  + [(r, 19) for r in range(7, 20)] + [(r, 61) for r in range(7, 20)])
        for cell in border:
            got = screen.cell(*cell)
            self.assertEqual(got.char, flow.FULL_BLOCK, cell)
            self.assertIn(got.fg, range(1, 16), cell)
            self.assertEqual(got.bg, 0, cell)
        for c in range(19, 62):  # one colour per column, top and bottom
            self.assertEqual(screen.cell(6, c).fg, screen.cell(20, c).fg, c)
        for r in range(7, 20):  # one colour per row, left and right
            self.assertEqual(screen.cell(r, 19).fg, screen.cell(r, 61).fg, r)
        for row in (7, 19):
            self.assertTrue(screen.is_blank(row, 20, 60), row)
        for row in (1, 2, 3, 4, 5, 21, 22, 23, 25):
            self.assertTrue(screen.is_blank(row), row)
        row, column, prompt = flow.TITLE_PROMPT
        self.check_line(screen, row, [(column, prompt, 7, 0)])

    def check_disclaimer(self, screen):
        rows = {}
        for row, column, text, fg, bg in flow.DISCLAIMER:
            rows.setdefault(row, []).append((column, text, fg, bg))
        for row, pieces in rows.items():
            self.check_line(screen, row, pieces)
        for row in flow.DISCLAIMER_BLANK_ROWS:
            self.assertTrue(screen.is_blank(row), row)

    def check_ordering(self, screen):
        for row, column, text in flow.ORDERING:
            self.check_line(screen, row, [(column, text, 7, 0)])
        for row in flow.ORDERING_BLANK_ROWS:
            self.assertTrue(screen.is_blank(row), row)

    def check_chart(self, screen):
        for i in range(1, 16):
            row, column = flow.chart_place(i)
            digits = str(i)
            self.assertEqual(screen.cell(row, column - 1).char, " ")
            for k, ch in enumerate(digits):
                self.assertEqual(screen.cell(row, column + k), Cell(ch, i, 0), f"colour {i}")
        for row in range(1, 4):
            self.assertEqual(re.findall(r"\d+", screen.line(row)),
                             [str(i) for i in range(5 * row - 4, 5 * row + 1)])
        self.assertTrue(screen.is_blank(4))
        self.check_line(screen, 5, [(1, flow.COLOUR_PROMPT, 7, 0)])

    def check_first_drawing(self, game, puzzle, colour):
        """Lower-case grid, words that the answer entries spell, nothing found."""
        for (r, c), letter in puzzle.letters.items():
            self.assertRegex(letter, "^[a-z]$", (r, c))
        for k, word in enumerate(puzzle.words, start=1):
            self.assertRegex(word, f"^[A-Z]{{{flow.word_length(k)}}}$", f"word {k}")
        for n in range(1, 22):
            word = flow.entry(n)[0]
            self.assertEqual(puzzle.spelled(n), puzzle.words[word - 1].lower(),
                             f"answer entry {n}")
        game.expect(lambda s: flow.assert_picture(s, flow.puzzle_picture(puzzle, colour)))


class WholeGameTest(ScreenChecks):
    # Whether the terminal can hide the cursor (Emacs' term cannot).
    HIDES_CURSOR = True

    def start_game(self):
        return flow.run(self)

    def test_a_whole_game_from_title_to_victory(self):
        game = self.start_game()

        flow.wait_title(game)
        game.expect(self.check_title)
        if self.HIDES_CURSOR:
            self.assertEqual(game.cursor()[2], 0, "cursor hidden on the title")
        game.send(b"q")
        flow.wait_disclaimer(game)
        game.expect(self.check_disclaimer)
        if self.HIDES_CURSOR:
            self.assertEqual(game.cursor()[2], 0, "cursor hidden on the rules")
        game.send(b"\x1b[B")  # a key that gives no character ends a wait too
        flow.wait_ordering(game)
        game.expect(self.check_ordering)
        game.send(b" ")
        flow.wait_colour_prompt(game)
        game.expect(self.check_chart)
        game.send(str(COLOUR).encode())
        game.wait_text(5, 45, str(COLOUR))
        game.send(ENTER)

        puzzle = flow.Puzzle(flow.wait_puzzle(game))
        self.check_first_drawing(game, puzzle, COLOUR)

        # Word 18 is taken from its last letter (entry 21); two misses on the
        # way: a word chosen backwards and a word already found.
        order = list(range(1, 18)) + [21, 19, 20]
        found = []
        for n in order:
            if len(found) == 3:
                self.miss(game, puzzle, flow.entry(5)[2], flow.entry(5)[1])
            if len(found) == 10:
                self.miss(game, puzzle, *flow.entry(1)[1:])
            if len(found) < 19:
                flow.find(game, n)
                word = flow.entry(n)[0]
                self.assertEqual({game.screen().cell(word, 41 + i)[1:]
                                  for i in range(flow.word_length(word))},
                                 {(0, COLOUR % 8)}, f"word {word} in the list")
            else:
                flow.select(game, *flow.entry(n)[1:])
            found.append(n)
            if len(found) in (1, 11):
                game.expect(lambda s: flow.assert_picture(
                    s, flow.puzzle_picture(puzzle, COLOUR, found)))

        self.wait_victory(game)
        game.send(b"k")
        self.assertEqual(game.wait_exit(), 0)
        before, after = game.settings_before_and_after()
        self.assertEqual(before, after)
        self.check_end(game)

    def check_end(self, game):
        """The picture the game leaves: a blank screen, the cursor shown."""
        game.expect(flow.assert_blank)
        flow.wait_cursor_shown(game)

    def wait_victory(self, game):
        game.wait_text(13, 12, flow.VICTORY_LINE)
        game.expect(self.check_victory)
        game.wait_cursor(14, 1)

    def miss(self, game, puzzle, first, last):
        colour = (COLOUR, 0)
        game.send(flow.path((1, 1), first) + ENTER)
        game.wait(lambda s: s.cell(*first) == Cell("1", 0, COLOUR % 8),
                  f"the first-letter marker at {first}")
        game.wait_cursor(*first)
        game.send(flow.path(first, last) + ENTER)
        game.wait_text(24, 15, flow.MISS_LINE)
        game.expect(lambda s: self.check_line(s, 24, [(15, flow.MISS_LINE, *colour)]))
        game.wait_cursor(24, 64)
        game.send(b"x")
        screen = game.wait(lambda s: s.is_blank(24) and s.cell(*first).char != "1",
                           "the error line blanked and the marker gone")
        game.wait_cursor(1, 1)
        self.assertEqual(screen.cell(*first).char.lower(), puzzle.letters[first])

    def check_victory(self, screen):
        for r in range(1, 26):
            for c in range(1, 80):
                if r == 13 and 12 <= c <= 66:
                    self.assert_looks(screen.cell(r, c),
                                      Cell(flow.VICTORY_LINE[c - 12], 7, 0), (r, c))
                    continue
                got = screen.cell(r, c)
                self.assertEqual(got.char, flow.MEDIUM_SHADE, (r, c))
                self.assertIn(got.bg, range(0, 8), (r, c))
            self.assertEqual(screen.cell(r, 80).char, " ", (r, 80))


if __name__ == "__main__":
    unittest.main()
