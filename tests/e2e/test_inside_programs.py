"""The game in terminals that run inside other programs: Emacs' `M-x
ansi-term` and `M-x term` (TERM=eterm-color, whose entry has no column or
row moves, no SGR 22 and no way to hide the cursor), each inside tmux. A
whole game shows every screen as in plain tmux; only the cursor stays
visible throughout."""

import driver
import game_flow as flow
import test_whole_game


class EmacsAnsiTermTest(test_whole_game.WholeGameTest):
    HIDES_CURSOR = False
    EMACS_TERMINAL = "ansi-term"

    def start_game(self):
        game = driver.Game(flow.BINARY, inside_emacs=self.EMACS_TERMINAL)
        self.addCleanup(game.close)
        return game

    def test_c_c_c_c_ends_the_game(self):
        # F10 opens Emacs' menu bar; Emacs' C-c C-c sends the game Ctrl+C.
        game = self.start_game()
        flow.wait_title(game)
        game.send_keys("C-c", "C-c")
        self.assertEqual(game.wait_exit(), 130)
        before, after = game.settings_before_and_after()
        self.assertEqual(before, after)

    def wait_victory(self, game):
        # Emacs 28's term shows a character as raw bytes when a read of the
        # game's output ends inside it right after a control sequence (its
        # own fault: it keeps such a tail for the next read only when other
        # text comes before it). The victory screen, 20 KB of coloured
        # shades read 4 KB at a time, often has such a read, so here only
        # its end is awaited: the cursor below the message.
        # Now and then Emacs' process filter fails on such a read ("error in
        # process filter: Args out of range") and draws nothing more of the
        # game; the game's end is then judged by its exit and its terminal
        # settings alone.
        self.drawing_stopped = False
        try:
            game.wait_cursor(14, 1, shown=1)
        except driver.Timeout:
            if "error in process filter" not in game.text():
                raise
            self.drawing_stopped = True

    def check_end(self, game):
        if not self.drawing_stopped:
            super().check_end(game)


class EmacsTermTest(EmacsAnsiTermTest):
    EMACS_TERMINAL = "term"
