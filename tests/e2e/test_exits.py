"""Every way out of the game, and the terminal given back after each."""

import signal
import unittest

import game_flow as flow
from game_flow import ENTER

F10 = {
    "plain": b"\x1b[21~",
    "Shift": b"\x1b[21;2~",
    "Ctrl": b"\x1b[21;5~",
    "Alt": b"\x1b[21;3~",
    "Ctrl, rxvt": b"\x1b[21^",
}


# Ways of bringing the game to a point of the run; each returns nothing.
def on_title(game):
    game.wait_text(9, 30, "ORIGINAL PROGRAM BY:")


def on_disclaimer(game):
    flow.wait_title(game)
    game.send(b" ")
    flow.wait_disclaimer(game)


def on_ordering(game):
    on_disclaimer(game)
    game.send(b" ")
    flow.wait_ordering(game)


def on_colour_prompt(game):
    flow.to_colour_prompt(game)


def on_puzzle(game):
    flow.to_puzzle(game, 7)


def in_selection(game):
    flow.to_puzzle(game, 7)
    first = flow.entry(8)[1]
    game.send(flow.path((1, 1), first) + ENTER)
    game.wait(lambda s: s.cell(*first).char == "1", "the first-letter marker")
    game.wait_cursor(*first)


def on_miss_line(game):
    flow.to_puzzle(game, 7)
    game.send(ENTER + ENTER)  # the same cell twice
    game.wait_text(24, 15, flow.MISS_LINE)


def on_victory(game):
    flow.to_puzzle(game, 7)
    for n in range(1, 20):
        flow.find(game, n)
    flow.select(game, *flow.entry(20)[1:])
    game.wait_text(13, 12, flow.VICTORY_LINE)


class EndChecks(unittest.TestCase):
    def assert_terminal_given_back(self, game):
        before, after = game.settings_before_and_after()
        self.assertIsNotNone(before)
        self.assertEqual(after, before, "terminal settings after the game")
        flow.wait_cursor_shown(game)


class F10Checks(EndChecks):
    def check_f10_ends_run(self, reach, keys):
        game = flow.start()
        try:
            reach(game)
            game.send(keys)
            self.assertEqual(game.wait_exit(), 0)
            game.expect(flow.assert_blank)
            self.assert_terminal_given_back(game)
        finally:
            game.close()


class F10OnTitleTest(F10Checks):
    def test_f10_in_every_form_on_the_title(self):
        for form, keys in F10.items():
            with self.subTest(form=form):
                self.check_f10_ends_run(on_title, keys)


class F10LaterTest(F10Checks):
    def test_f10_on_every_later_screen(self):
        cases = [
            (on_disclaimer, "Shift"),
            (on_ordering, "Ctrl, rxvt"),
            (on_puzzle, "Ctrl"),
            (in_selection, "Alt"),
            (on_miss_line, "plain"),
            (on_victory, "Ctrl, rxvt"),
        ]
        for reach, form in cases:
            with self.subTest(point=reach.__name__, form=form):
                self.check_f10_ends_run(reach, F10[form])


class F10ColourPromptTest(F10Checks):
    def test_f10_while_typing_the_colour_waits_for_a_valid_number(self):
        game = flow.run(self)
        on_colour_prompt(game)
        game.send(b"1")
        game.send(F10["plain"])
        game.send(b"2")
        game.wait_text(5, 45, "12 ")  # the typed line goes on undisturbed
        self.assertIsNone(game.status())
        game.send(ENTER)
        self.assertEqual(game.wait_exit(), 0)
        game.expect(flow.assert_blank)
        self.assert_terminal_given_back(game)


class SignalTest(EndChecks):
    def test_ctrl_c_and_signals_end_with_128_plus_n(self):
        def ctrl_c(game):
            game.send(b"\x03")

        cases = [
            ("Ctrl+C", on_title, ctrl_c, signal.SIGINT),
            ("SIGTERM", in_selection, lambda g: g.kill(signal.SIGTERM), signal.SIGTERM),
            ("SIGHUP", on_colour_prompt, lambda g: g.kill(signal.SIGHUP), signal.SIGHUP),
        ]
        for name, reach, end, signo in cases:
            with self.subTest(end=name):
                game = flow.start()
                try:
                    reach(game)
                    end(game)
                    self.assertEqual(game.wait_exit(), 128 + signo)
                    self.assert_terminal_given_back(game)
                finally:
                    game.close()


if __name__ == "__main__":
    unittest.main()
