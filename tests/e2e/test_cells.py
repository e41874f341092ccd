"""The capture reader, on captures taken from tmux and on a live pane."""

import os
import stat
import tempfile
import unittest

import cells
import driver
from cells import Cell

E = "\x1b["


class ReaderTest(unittest.TestCase):
    def test_captured_lines(self):
        cases = [
            # capture text, first cells expected
            (f"{E}31mred{E}44mX{E}39m{E}49m p",
             [Cell("r", 4, 0), Cell("e", 4, 0), Cell("d", 4, 0), Cell("X", 4, 1),
              Cell(" ", 7, 0), Cell("p", 7, 0)]),
            # bold with a dark colour is its light form; reverse of the defaults
            (f"{E}1m{E}34mB{E}0;7m{E}39m{E}49mr{E}0mn",
             [Cell("B", 9, 0), Cell("r", 0, 7), Cell("n", 7, 0)]),
            # the 256-colour forms tmux keeps for 38;5;n and 48;5;n
            (f"{E}38;5;12m{E}49mL{E}48;5;9mM{E}38;5;3m{E}48;5;6mY",
             [Cell("L", 9, 0), Cell("M", 9, 12), Cell("Y", 6, 3)]),
            # light colours in 90-97 and 100-107; reverse shows them swapped
            (f"{E}94m{E}100mZ{E}7m{E}91mC{E}0m{E}90m{E}47mD",
             [Cell("Z", 9, 8), Cell("C", 8, 12), Cell("D", 8, 7)]),
            # the three block glyphs are one cell each
            (f"{E}36m\u2591\u2592\u2588{E}0m ",
             [Cell("\u2591", 3, 0), Cell("\u2592", 3, 0), Cell("\u2588", 3, 0),
              Cell(" ", 7, 0)]),
            # the same from the line-drawing set, between SO and SI
            (f"{E}36m\x0eha0 \x0f0",
             [Cell("\u2591", 3, 0), Cell("\u2592", 3, 0), Cell("\u2588", 3, 0),
              Cell(" ", 3, 0), Cell("0", 3, 0)]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                screen = cells.parse(text)
                self.assertEqual(screen.grid[0][:len(expected)], expected)
                self.assertEqual(screen.grid[0][len(expected)], cells.BLANK)

    def test_attributes_carry_over_line_ends_and_short_lines_are_padded(self):
        screen = cells.parse(f"ab{E}33m{E}46m\ncd\n\n{E}0mx\n")
        self.assertEqual(screen.cell(2, 1), Cell("c", 6, 3))
        self.assertEqual(screen.cell(4, 1), Cell("x", 7, 0))
        self.assertEqual(screen.cell(3, 1), cells.BLANK)
        self.assertEqual(screen.cell(25, 80), cells.BLANK)
        self.assertEqual(len(screen.grid), 25)
        self.assertTrue(all(len(row) == 80 for row in screen.grid))

    def test_every_ansi_colour_maps_to_its_pc_number(self):
        # ANSI order: black red green yellow blue magenta cyan white
        pc = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
        text = "".join(f"{E}{30 + i if i < 8 else 82 + i}m"
                       f"{E}{40 + i % 8}mx" for i in range(16))
        screen = cells.parse(text)
        self.assertEqual([c.fg for c in screen.grid[0][:16]], pc)
        self.assertEqual([c.bg for c in screen.grid[0][:16]], pc[:8] * 2)

    def test_unexpected_attributes_are_errors_not_guesses(self):
        for text in (f"{E}5mblink", f"{E}4munderline", f"{E}38;2;1;2;3mrgb",
                     "\x1b(0x", f"{E}38;5;100mx", "x" * 81, "\x0eq"):
            with self.subTest(text=text):
                with self.assertRaises(ValueError):
                    cells.parse(text)


class LooksLikeTest(unittest.TestCase):
    def test_a_blank_shows_its_background_only(self):
        cases = [
            (Cell(" ", 12, 0), Cell(" ", 7, 0), True),
            (Cell(" ", 7, 4), Cell(" ", 7, 0), False),
            (Cell("a", 12, 0), Cell("a", 7, 0), False),
            (Cell("a", 7, 0), Cell(" ", 7, 0), False),
            (Cell("\u2592", 3, 5), Cell("\u2592", 3, 5), True),
        ]
        for got, want, same in cases:
            with self.subTest(got=got, want=want):
                self.assertEqual(got.looks_like(want), same)


class LivePaneTest(unittest.TestCase):
    """What tmux on this machine really captures from what a program prints."""

    def test_printed_colours_come_back_as_cells(self):
        script = tempfile.NamedTemporaryFile("w", suffix=".sh", delete=False)
        self.addCleanup(os.unlink, script.name)
        script.write("#!/bin/sh\n"
                     "printf '\\033[2J\\033[H\\033[31;44mA\\033[0m\\033[1;32mB"
                     "\\033[0;93;45mC\\033[0;7;36mD\\033[0m\\033[38;5;13m\\342\\226\\222"
                     "\\033[0m\\n\\033[10;79H\\033[97;41mE\\033[0m'\n"
                     "exec sleep 60\n")
        script.close()
        os.chmod(script.name, stat.S_IRWXU)
        game = driver.Game(script.name)
        self.addCleanup(game.close)
        screen = game.wait(lambda s: s.cell(10, 79).char == "E", "the printed cells")
        self.assertEqual(screen.grid[0][:6],
                         [Cell("A", 4, 1), Cell("B", 10, 0), Cell("C", 14, 5),
                          Cell("D", 0, 3), Cell("\u2592", 13, 0), cells.BLANK])
        self.assertEqual(screen.cell(10, 79), Cell("E", 15, 4))
        self.assertEqual(screen.cell(10, 80), cells.BLANK)


if __name__ == "__main__":
    unittest.main()
