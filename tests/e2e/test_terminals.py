"""The game in real terminals of several kinds, in a tmux pane: terminals
that cannot show it, GNU screen without erase in colour, a locale that is not
UTF-8, and what the shell finds after the game (its picture, the cursor's
shape)."""

import re
import subprocess
import unittest

import cells
import driver
import game_flow as flow
from game_flow import ENTER

F10 = b"\x1b[21~"


class RefusedTerminalTest(unittest.TestCase):
    CASES = [
        ("vt100", 'wordsearch: terminal "vt100" has no colours; the game needs a colour '
                  "terminal such as xterm-256color"),
        ("dumb", 'wordsearch: terminal "dumb" cannot move its cursor; the game needs a '
                 "terminal such as xterm-256color"),
        ("no-such-terminal", 'wordsearch: terminal "no-such-terminal" has no terminfo entry; '
                             "set TERM to your terminal's type, such as xterm-256color"),
    ]

    def test_refused_with_one_line_and_nothing_else(self):
        for term, line in self.CASES:
            with self.subTest(term=term):
                game = driver.Game(flow.BINARY, terminal=term)
                try:
                    self.assertEqual(game.wait_exit(), 1)
                    before, after = game.settings_before_and_after()
                    self.assertEqual(before, after)
                    screen = game.screen()
                    # The line as the pane wraps it, in the pane's own colours;
                    # below it nothing.
                    rows = -(-len(line) // cells.COLUMNS)
                    shown = "".join(screen.line(r) for r in range(1, rows + 1)).rstrip()
                    self.assertEqual(shown, line, screen.dump())
                    for row in range(1, rows + 1):
                        for column in range(1, cells.COLUMNS + 1):
                            self.assertEqual(screen.cell(row, column)[1:], cells.BLANK[1:])
                    for row in range(rows + 1, cells.ROWS + 1):
                        self.assertTrue(screen.is_blank(row), screen.dump())
                finally:
                    game.close()


def capability(term, name):
    """A terminfo string as tput prints it."""
    return subprocess.run(["tput", "-T", term, name], capture_output=True,
                          check=True, timeout=20).stdout


def strict_pictures(game):
    """Title, colour chart and puzzle screen (colour 14, one word found), each
    as read with the pane's default colours kept apart, and the cursor with
    each. Every cell must have been written by the game: a blank left to the
    terminal's erase shows the terminal's own background, not black."""
    def all_written(s):
        unwritten = [(r, c) for r in range(1, 26) for c in range(1, 81)
                     if s.cell(r, c).bg is None]
        if unwritten:
            raise AssertionError(f"{len(unwritten)} cells in the terminal's default colours,"
                                 f" first {unwritten[:5]}:\n{s.dump()}")

    def take():
        game.expect(lambda _: all_written(game.screen(keep_defaults=True)))
        return game.screen(keep_defaults=True), game.cursor()

    pictures = []
    flow.wait_title(game)
    pictures.append(("title", take()))
    flow.to_colour_prompt(game)
    pictures.append(("colour chart", take()))
    game.send(b"14" + ENTER)
    flow.wait_puzzle(game)
    flow.find(game, 3)
    pictures.append(("puzzle", take()))
    return pictures


def differences(got, want, any_block_colour):
    """Cells that look different (a blank by its background only); with
    any_block_colour a full block may have any foreground of its own (the
    title's frame takes new colours in each run)."""
    def same(a, b):
        if any_block_colour and a.char == b.char == flow.FULL_BLOCK:
            return a.bg == b.bg and a.fg is not None
        return a.looks_like(b)
    return [f"({r},{c}) {got.cell(r, c)} expected {want.cell(r, c)}"
            for r in range(1, 26) for c in range(1, 81)
            if not same(got.cell(r, c), want.cell(r, c))]


class ScreenWithoutBceTest(unittest.TestCase):
    def test_same_picture_as_in_plain_tmux(self):
        driver.require("screen", "screen")  # before the reference run
        reference = flow.run(self)
        expected = strict_pictures(reference)
        game = driver.Game(flow.BINARY, inside_screen=True)
        self.addCleanup(game.close)
        for (name, (screen, cursor)), (_, (want, want_cursor)) in zip(
                strict_pictures(game), expected):
            with self.subTest(picture=name):
                wrong = differences(screen, want, name == "title")
                self.assertEqual(wrong, [], "\n".join(wrong[:12]) + "\n" + screen.dump())
                self.assertEqual(cursor, want_cursor)


class PlainLocaleTest(unittest.TestCase):
    def test_no_byte_above_127_and_the_blocks_still_show(self):
        for variable in ("LANG", "LC_ALL"):
            with self.subTest(variable=variable):
                game = driver.Game(flow.BINARY, game_env={variable: "C"}, record=True)
                self.addCleanup(game.close)
                screen = flow.wait_title(game)
                for column in (19, 40, 61):  # the frame, from the line-drawing set
                    self.assertEqual(screen.cell(6, column).char, flow.FULL_BLOCK, screen.dump())
                game.send(b"   ")
                flow.wait_colour_prompt(game)
                game.send(b"7" + ENTER)
                flow.wait_puzzle(game)  # the shades of the frame among the rest
                game.send(F10)
                self.assertEqual(game.wait_exit(), 0)
                output = game.output(capability("tmux-256color", "rmcup"))
                high = sorted({b for b in output if b > 127})
                self.assertEqual(high, [], f"bytes above 127 sent: {high[:8]}")


class ShellPictureTest(unittest.TestCase):
    MARKER = "THE SHELL'S OWN LINE"

    def test_the_shells_picture_is_back_after_the_game(self):
        cases = [
            ("F10 on the puzzle screen", lambda g: flow.to_puzzle(g, 12),
             lambda g: g.send(F10), 0),
            ("Ctrl+C at the colour prompt", flow.to_colour_prompt,
             lambda g: g.send(b"\x03"), 130),
        ]
        for name, reach, leave, status in cases:
            with self.subTest(way_out=name):
                game = driver.Game(flow.BINARY, prelude=f"printf '\\033[32m%s\\033[0m\\n' "
                                                        f"\"{self.MARKER}\"")
                self.addCleanup(game.close)
                reach(game)
                leave(game)
                self.assertEqual(game.wait_exit(), status)
                screen = game.screen(keep_defaults=True)
                self.assertEqual(screen.text(1, 1, len(self.MARKER) + 1), self.MARKER + " ",
                                 screen.dump())
                self.assertEqual(screen.cell(1, 1)[1:], (2, None))
                for row in range(2, 26):
                    self.assertTrue(screen.is_blank(row), screen.dump())
                self.assertEqual(game.cursor(), (2, 1, 1))


# DECSCUSR: ESC [ N SP q.
SHAPE = re.compile(rb"\x1b\[(\d*) q")


class CursorShapeTest(unittest.TestCase):
    def test_the_cursor_shape_before_the_game_is_given_back(self):
        cases = [
            # what the terminal answered to the shape request, the shape sent last
            ("no answer: tmux's own shape, its cursor-style setting", b"", b"\x1b[0 q"),
            ("a steady bar answered", b"\x1bP1$r6 q\x1b\\", b"\x1b[6 q"),
            ("a blinking block answered", b"\x1bP1$r1 q\x1b\\", b"\x1b[1 q"),
        ]
        for name, answer, last in cases:
            with self.subTest(case=name):
                game = driver.Game(flow.BINARY, record=True)
                self.addCleanup(game.close)
                flow.to_colour_prompt(game)  # the cursor shown, as an underline
                # F10 here ends the run once a valid colour is typed.
                game.send(answer + F10 + b"7" + ENTER)
                self.assertEqual(game.wait_exit(), 0)
                output = game.output(capability("tmux-256color", "rmcup"))
                shapes = SHAPE.findall(output)
                self.assertIn(b"\x1b[4 q", output, "the underline while the game ran")
                self.assertNotIn(b"\x1b[ q", output)
                end = output.rindex(b"\x1b[?25h")
                self.assertEqual(b"\x1b[" + shapes[-1] + b" q", last, output[-120:])
                self.assertLess(output.rindex(last), end, "the shape given back before the end")


if __name__ == "__main__":
    unittest.main()
