#!/usr/bin/python3
"""The game in a real terminal (tmux) under rough handling: a terminal too
small and resized, stops it can catch and stops it cannot, a terminal that
stops reading, the terminal going away, floods of pasted keys, forged
answers to the game's questions and a launcher that blocks signals.

Usage: robust_test.py WORDSEARCH_BINARY [--sanitized] [unittest arguments]

The panes come from the end-to-end tests' driver: every tmux server has its
own socket and no configuration file and goes at the end of each test, and
the game must end with it. Every look at the screen is retried until the
expected picture appears or a few seconds pass.
"""

import os
import shlex
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import driver  # noqa: E402  the tmux pane, shared with the e2e tests
import game_flow as flow  # noqa: E402  the screens' texts, shared with the e2e tests
from driver import process_gone, process_state  # noqa: E402

BINARY = None
SANITIZED = False  # sanitizer builds use far more memory by design

PROMPT = flow.COLOUR_PROMPT
EXIT_HINT = flow.EXIT_HINT
SHELL_PROMPT = "robust$ "
WAIT_SECONDS = 10.0
HANG_UP_LIMIT = 1.0     # seconds from hang-up to the end of the process
RSS_LIMIT_KB = 16 * 1024
FLOOD_BYTES = 100 * 1024

measured = []  # (what, value) lines printed at the end


def measure(what, value):
    measured.append(f"{what}: {value}")


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Tmux(driver.Pane):
    """One 80 x 25 pane running the game, or a shell that starts it."""

    def __init__(self, under_shell=False, ignore_hang_up=False, launch=True):
        if under_shell:
            command = "exec /bin/bash --norc --noprofile -i"
        elif ignore_hang_up:
            command = f"trap '' HUP; exec {shlex.quote(BINARY)}"
        else:
            command = f"exec {shlex.quote(BINARY)}"
        self.pid = None
        super().__init__(command, env=dict(LC_ALL="C.UTF-8", SHELL="/bin/sh", PS1=SHELL_PROMPT,
                                           TERM="xterm-256color"),
                         options=[("window-size", "manual"), ("remain-on-exit", "on")])
        try:
            self.start(under_shell, launch)
        except BaseException:
            self.close()
            raise

    def start(self, under_shell, launch):
        self.shell_pid = self.pane_pid()
        if under_shell:
            self.wait_for(lambda: SHELL_PROMPT.strip() in self.text(), "the shell's prompt")
            if launch:
                self.launch()
        else:
            self.pid = self.shell_pid

    def game_pid(self):
        return self.pid

    def launch(self, blocking=()):
        """Starts the game from the shell; blocking: signals a careless
        launcher blocks before it runs the game."""
        command = shlex.quote(BINARY)
        if blocking:
            numbers = ", ".join(str(int(s)) for s in blocking)
            code = ("import os, signal, sys; "
                    f"signal.pthread_sigmask(signal.SIG_BLOCK, {{{numbers}}}); "
                    "os.execv(sys.argv[1], sys.argv[1:])")
            command = f"{shlex.quote(sys.executable)} -c {shlex.quote(code)} {command}"
        self.send_text(command)
        self.send_keys("Enter")
        self.pid = self.wait_for(self.game_child, "the game started from the shell")

    def record(self, path):
        """Every byte the pane's programs write from now on goes to path."""
        self.tmux("pipe-pane", "-O", "-t", "main", f"cat > {shlex.quote(path)}")

    def server_pid(self):
        return int(self.tmux("display", "-p", "-t", "main", "#{pid}"))

    def expect_shell_screen(self):
        """The shell's own screen is back: its prompt, none of the game's
        picture."""
        self.wait_for(lambda: SHELL_PROMPT.strip() in self.text() and EXIT_HINT not in self.text(),
                      "the shell's screen back")

    def expect_keys_move_the_cursor(self):
        """Keys act at once, unechoed: raw mode is in effect."""
        row, column = self.at()
        self.send_keys("6")
        self.wait_for(lambda: self.at() == (row, column + 2), "the cursor moved by one key")

    def expect_shell_status(self, status):
        """The game has ended, the shell is back and says how it ended."""
        self.wait_for(lambda: process_gone(self.pid), "the game's end")
        self.send_text("echo status $?")
        self.send_keys("Enter")
        self.wait_for(lambda: f"status {status}" in [line.strip() for line in self.lines()],
                      f"the exit status {status}")

    def describe(self):
        dead = self.tmux("display-message", "-p", "-t", "main",
                         "#{pane_dead} #{pane_dead_status}", check=False).strip()
        return f"{super().describe()}, pane dead/status {dead!r}"

    def game_child(self):
        for child in driver.children_of(self.shell_pid):
            try:
                with open(f"/proc/{child}/comm") as f:
                    if f.read().strip() == os.path.basename(BINARY)[:15]:
                        return child
            except OSError:
                pass
        return None

    def wait_for(self, probe, what, seconds=WAIT_SECONDS):
        return super().wait_for(probe, what, seconds)

    def wait_for_text(self, text, seconds=WAIT_SECONDS):
        self.wait_for(lambda: text in self.text(), repr(text), seconds)

    def reach_colour_prompt(self):
        """Moves on from the title, the disclaimer and the ordering notice,
        each with one Space once its prompt is up, to the colour prompt."""
        title_prompt = flow.TITLE_PROMPT[2]
        screens = (
            ("the title screen", (flow.TITLE_FIXED[0][2], title_prompt)),
            ("the disclaimer", (flow.DISCLAIMER[0][2], flow.TEXT_PROMPT[2])),
            ("the ordering notice", (flow.ORDERING[0][2], flow.TEXT_PROMPT[2])),
        )
        for name, texts in screens:
            self.wait_for(lambda: all(text in self.text() for text in texts), name)
            self.send_keys("Space")
        self.wait_for(lambda: PROMPT in self.text() and self.at() == (5, 45),
                      "the colour prompt with the cursor after it")

    def start_play(self, colour="3"):
        self.reach_colour_prompt()
        self.send_text(colour)
        self.send_keys("Enter")
        self.wait_for(lambda: EXIT_HINT in self.text() and self.at() == (1, 1),
                      "the puzzle screen with the cursor on the first letter")


class TmuxTestCase(unittest.TestCase):
    def start(self, **options):
        session = Tmux(**options)
        self.addCleanup(session.close)  # also when the test fails
        return session


class SizeTest(TmuxTestCase):
    def expect_size_message(self, t, columns, rows):
        row, column, text = flow.size_message(rows, columns)
        t.wait_for(lambda: t.lines()[row - 1][column - 1:column - 1 + len(text)] == text,
                   f"{text!r} centred on row {row}")
        # Nothing else of the game shows meanwhile.
        others = [line for i, line in enumerate(t.lines()) if i != row - 1 and line.strip()]
        self.assertEqual(others, [])

    def test_small_terminal_waits_then_the_picture_comes_back(self):
        t = self.start()
        t.reach_colour_prompt()
        picture = t.lines()

        t.resize(60, 20)
        self.expect_size_message(t, 60, 20)
        t.send_text("3")  # queued while the message shows
        t.resize(79, 25)
        self.expect_size_message(t, 79, 25)

        t.resize(80, 25)
        expected = list(picture)
        expected[4] = (PROMPT + "3").ljust(80)
        t.wait_for(lambda: [line.ljust(80) for line in t.lines()] ==
                   [line.ljust(80) for line in expected], "the colour chart with the 3 typed")

        # A larger terminal: the game stays in the top-left 80 x 25 cells.
        t.resize(100, 30)
        t.wait_for(lambda: [line.rstrip() for line in t.lines()[:25]] ==
                   [line.rstrip() for line in expected], "the same picture top left")
        self.assertEqual([line.strip() for line in t.lines()[25:]], [""] * 5)

        t.send_keys("Enter")
        t.wait_for(lambda: EXIT_HINT in t.text(), "the puzzle screen")
        playing = t.lines()[:25]
        t.resize(80, 24)
        self.expect_size_message(t, 80, 24)
        t.resize(80, 25)
        t.wait_for(lambda: t.lines() == playing and t.at() == (1, 1),
                   "the puzzle screen repainted")

    def test_small_at_start_waits_for_room(self):
        t = self.start(under_shell=True, launch=False)
        t.resize(70, 22)
        t.launch()
        self.expect_size_message(t, 70, 22)
        t.resize(80, 25)
        t.reach_colour_prompt()

    def test_every_way_out_works_while_the_message_shows(self):
        cases = [
            ("F10", lambda t: t.send_keys("F10"), 0),
            ("Ctrl+C", lambda t: t.send_keys("C-c"), 130),
            ("SIGTERM", lambda t: os.kill(t.pid, signal.SIGTERM), 143),
        ]
        for name, end, status in cases:
            with self.subTest(name):
                t = Tmux(under_shell=True)
                try:
                    t.reach_colour_prompt()
                    t.resize(50, 15)
                    self.expect_size_message(t, 50, 15)
                    end(t)
                    t.expect_shell_status(status)
                    # The terminal is back in line mode with echo.
                    t.send_text("echo back")
                    t.send_keys("Enter")
                    t.wait_for(lambda: any(line.strip() == "back" for line in t.lines()),
                               "the shell echoing again")
                finally:
                    t.close()

    def test_every_way_out_gets_through_a_paste_larger_than_the_key_queue(self):
        # The size wait takes no keys, so it reads on and drops what the
        # queue cannot hold: F10 reaches the trap, Ctrl+C the kernel.
        cases = [
            ("F10 after 7,000 moves", 7000, "F10", 0),
            ("Ctrl+C after 30,000 moves", 30000, "C-c", 130),
        ]
        for name, moves, key, status in cases:
            with self.subTest(name):
                t = Tmux(under_shell=True)
                try:
                    t.start_play()
                    t.resize(60, 20)
                    self.expect_size_message(t, 60, 20)
                    t.paste("6" * moves)
                    t.send_keys(key)
                    t.expect_shell_status(status)
                finally:
                    t.close()


class StopTest(TmuxTestCase):
    def test_stop_and_continue_repaints_the_screen(self):
        t = self.start(under_shell=True)
        t.start_play()
        t.send_keys("6", "6", "2")
        t.wait_for(lambda: t.at() == (2, 5), "the cursor moved")
        picture = t.lines()

        os.kill(t.pid, signal.SIGTSTP)
        t.wait_for(lambda: process_state(t.pid) == "T", "the game stopped")
        t.wait_for_text("Stopped")
        t.send_text("clear")
        t.send_keys("Enter")
        t.wait_for(lambda: EXIT_HINT not in t.text(), "the picture cleared")

        t.send_text("fg")
        t.send_keys("Enter")  # the shell continues the job with SIGCONT
        t.wait_for(lambda: t.lines() == picture and t.at() == (2, 5),
                   "the whole puzzle screen again")
        t.send_keys("F10")
        t.expect_shell_status(0)


class UncatchableStopTest(TmuxTestCase):
    def test_stop_the_game_cannot_catch_then_fg_takes_the_terminal_again(self):
        # kill -STOP, or the kernel's SIGTTIN and SIGTTOU for a background
        # job that touches the terminal: no give-back, and bash puts its own
        # settings back. After fg the game takes the terminal again.
        t = self.start(under_shell=True)
        t.start_play()
        for stop in (signal.SIGSTOP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(stop.name):
                t.send_keys("2")
                t.wait_for(lambda: t.at()[1] == 1 and t.at()[0] > 1, "the cursor moved down")
                picture, place = t.lines(), t.at()
                os.kill(t.pid, stop)
                t.wait_for(lambda: process_state(t.pid) == "T", "the game stopped")
                t.wait_for_text("Stopped")
                t.send_text("fg")
                t.send_keys("Enter")
                t.wait_for(lambda: t.lines() == picture and t.at() == place,
                           "the whole puzzle screen again")
                t.expect_keys_move_the_cursor()
                t.send_keys("4")
                t.wait_for(lambda: t.at() == place, "the cursor back")
        t.send_keys("F10")
        t.expect_shell_status(0)


class StalledReaderTest(TmuxTestCase):
    def test_give_back_reaches_a_terminal_that_had_stopped_reading(self):
        # The tmux server is frozen while the game repaints again and again
        # (a resize signal each time): its output queue fills. A signal from
        # outside then ends or stops the game; once the server reads again
        # the shell's screen is back.
        cases = [
            ("SIGTERM", signal.SIGTERM, 143),
            ("SIGINT", signal.SIGINT, 130),
            ("SIGTSTP", signal.SIGTSTP, None),
        ]
        for name, sig, status in cases:
            with self.subTest(name):
                t = Tmux(under_shell=True)
                server = None
                try:
                    t.start_play()
                    server = t.server_pid()
                    os.kill(server, signal.SIGSTOP)
                    for _ in range(40):  # 40 repaints, far more than the queue holds
                        os.kill(t.pid, signal.SIGWINCH)
                        time.sleep(0.01)
                    os.kill(t.pid, sig)
                    if status is None:
                        took = driver.wait_until(lambda: process_state(t.pid) == "T", 5)
                    else:
                        took = driver.wait_until(lambda: process_gone(t.pid), 5)
                    os.kill(server, signal.SIGCONT)
                    server = None
                    self.assertTrue(took, f"the game did not take {name} with the reader stalled")
                    t.expect_shell_screen()
                    if status is None:
                        t.send_text("fg")
                        t.send_keys("Enter")
                        t.wait_for(lambda: EXIT_HINT in t.text(), "the puzzle screen again")
                        t.send_keys("F10")
                        status = 0
                    t.expect_shell_status(status)
                finally:
                    if server is not None:
                        os.kill(server, signal.SIGCONT)
                    t.close()


class HangUpTest(TmuxTestCase):
    def test_game_ends_soon_after_its_terminal_goes_away(self):
        cases = [
            ("server killed at the colour prompt", {}, "prompt", "kill-server"),
            ("pane killed during play", {}, "play", "kill-pane"),
            ("server killed while the size message shows", {}, "small", "kill-server"),
            ("hang-up ignored, end of input noticed", {"ignore_hang_up": True}, "play",
             "kill-server"),
        ]
        for name, options, where, how in cases:
            with self.subTest(name):
                t = Tmux(**options)
                try:
                    if where == "prompt":
                        t.reach_colour_prompt()
                    elif where == "play":
                        t.start_play()
                    else:
                        t.reach_colour_prompt()
                        t.resize(40, 10)
                        t.wait_for_text(flow.size_message(10, 40)[2])
                    started = time.monotonic()
                    t.tmux(how, *(["-t", "main"] if how == "kill-pane" else []), check=False)
                    while not process_gone(t.pid) and time.monotonic() - started < 5:
                        time.sleep(0.005)
                    elapsed = time.monotonic() - started
                    measure(f"hang-up to end, {name}", f"{elapsed * 1000:.0f} ms")
                    self.assertTrue(process_gone(t.pid), "still running after 5 s")
                    self.assertLess(elapsed, HANG_UP_LIMIT)
                finally:
                    t.close()


class FloodTest(TmuxTestCase):
    def check_memory(self, t, where):
        rss = peak_rss_kb(t.pid)
        measure(f"peak RSS after 100 KB pasted {where}", f"{rss} kB")
        if not SANITIZED:
            self.assertLess(rss, RSS_LIMIT_KB)

    def test_paste_at_the_colour_prompt_is_cut_at_the_longest_line(self):
        t = self.start()
        t.reach_colour_prompt()
        t.paste("x" * FLOOD_BYTES)
        t.send_keys("Enter")
        t.wait_for_text("Redo from start", seconds=30)
        # The echo stops at 255 characters: rows 5 to 8 from column 45.
        self.assertEqual(t.text().count("x"), 255)
        self.assertEqual(t.lines()[10][:len(PROMPT)], PROMPT)
        self.check_memory(t, "at the colour prompt")
        t.send_text("3")
        t.send_keys("Enter")
        t.wait_for(lambda: EXIT_HINT in t.text(), "the puzzle screen")

    def test_paste_while_the_size_message_shows_costs_no_cpu(self):
        t = self.start()
        t.reach_colour_prompt()
        t.resize(60, 20)
        t.wait_for_text(flow.size_message(20, 60)[2])
        t.paste("y" * FLOOD_BYTES)  # more than the key queue holds
        # The queue fills and the rest waits unread: the wait must sleep.
        before = cpu_seconds(t.pid)
        started = time.monotonic()
        time.sleep(1.0)  # a window to measure CPU time in, not a wait for the screen
        used = (cpu_seconds(t.pid) - before) / (time.monotonic() - started)
        measure("CPU while the size message shows with a full key queue", f"{used:.0%}")
        self.assertLess(used, 0.5)
        t.resize(80, 25)
        t.wait_for(lambda: t.lines()[4] == PROMPT + "y" * 36, "the typed line back")
        self.check_memory(t, "while the size message shows")

    def test_paste_during_play_loses_no_key(self):
        t = self.start(under_shell=True)  # the shell reaps the game and tells its status
        t.start_play()
        moves = FLOOD_BYTES + 3  # a multiple of 20 moves right comes back to column 1
        t.paste("6" * moves)
        t.send_keys("2")  # down one row: only once every move was taken
        column = 1 + 2 * (moves % 20)
        t.wait_for(lambda: t.at() == (2, column), f"the cursor at row 2, column {column}",
                   seconds=60)
        self.check_memory(t, "during play")
        t.send_keys("F10")
        t.expect_shell_status(0)


class ForgedAnswerTest(TmuxTestCase):
    def test_forged_cursor_colour_answer_is_not_sent_back(self):
        # A paste that looks like the answer to the game's cursor-colour
        # question: sent back at the end, it would set the terminal's
        # colours and make it answer queries to the shell.
        folder = tempfile.mkdtemp(prefix="wordsearch-robust-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        output = os.path.join(folder, "output")
        t = self.start(under_shell=True, launch=False)
        t.record(output)
        t.launch()
        t.start_play()
        t.paste("\x1b]12;1;2;3;4;5;6;7;?;?;?\x07")
        t.send_keys("6")
        t.wait_for(lambda: t.at() == (1, 3), "the key after the paste taken")
        t.send_keys("F10")
        t.expect_shell_status(0)

        def recorded():  # the pipe may lag behind the pane
            with open(output, "rb") as f:
                sent = f.read()
            return sent if b"status 0" in sent else None
        sent = t.wait_for(recorded, "the pane's bytes recorded up to the shell's answer")
        self.assertIn(b"\x1b[?1049l", sent)  # the give-back is there
        self.assertNotIn(b"1;2;3;4;5;6;7", sent)


class BlockedSignalTest(TmuxTestCase):
    def test_signals_blocked_by_the_launcher_still_work(self):
        blocked = (signal.SIGINT, signal.SIGTERM, signal.SIGTSTP, signal.SIGWINCH)
        t = self.start(under_shell=True, launch=False)
        t.launch(blocking=blocked)
        t.start_play()
        t.resize(60, 20)  # SIGWINCH: the size message
        t.wait_for_text(flow.size_message(20, 60)[2])
        t.resize(80, 25)
        t.wait_for(lambda: EXIT_HINT in t.text(), "the puzzle screen again")
        t.send_keys("C-z")  # SIGTSTP
        t.wait_for(lambda: process_state(t.pid) == "T", "the game stopped")
        t.send_text("fg")
        t.send_keys("Enter")
        t.wait_for(lambda: EXIT_HINT in t.text(), "the puzzle screen after fg")
        t.send_keys("C-c")  # SIGINT
        t.expect_shell_status(130)


def main():
    global BINARY, SANITIZED
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    BINARY = os.path.abspath(args.pop(0))
    if "--sanitized" in args:
        args.remove("--sanitized")
        SANITIZED = True
    try:
        driver.require("tmux", "tmux")
    except driver.MissingTool as missing:
        sys.exit(f"FAILED: {missing}")
    # Names may come as robust_test.Class, as the build lists them.
    args = [arg.removeprefix("robust_test.") for arg in args]
    program = unittest.main(argv=[sys.argv[0], *args], exit=False, verbosity=2)
    for line in measured:
        print("measured:", line)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
