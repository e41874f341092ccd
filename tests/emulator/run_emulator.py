"""Runs the game in one real terminal emulator under Xvfb and checks what a
player sees there and what the terminal says about itself afterwards.

    python3 run_emulator.py --tables puzzle_tables --pictures DIR EMULATOR wordsearch

Two runs side by side, each on an Xvfb display of its own:
  from 80 x 24  the title at once where the emulator grows, the size notice
                where it does not; Ctrl+Z gives the player's size back, and
                continued the game asks again; F10 gives back size, picture,
                colours and cursor shape;
  at 80 x 25    the shell sets a bar cursor; on the puzzle screen the cursor
                shows on a letter, a found word shows reversed, the error line
                shows and goes; F10 gives everything back.
The keys are typed into the window with xdotool; the pictures come from
ImageMagick's import. Every picture taken is kept in DIR. A check listed in
emulators.KNOWN_FAULTS must fail; any other must pass. Exits 1 when the
emulator, Xvfb or a tool cannot start: nothing is skipped.
"""

import argparse
import ctypes
import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import emulators  # noqa: E402
import game_flow as flow  # noqa: E402
import picture  # noqa: E402

TIMEOUT = 30.0  # for one expected picture; emulators on software GL are slow
START_TIMEOUT = 60.0  # for an emulator to start, on a machine under load
SCREEN = "1024x768x24"
BAR = "6"  # the shell's cursor shape in the second run: a steady bar
TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "import": "imagemagick",
         "convert": "imagemagick"}


class Failed(Exception):
    pass


_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1


def dies_with_us():
    """For a child: killed when the thread that started it ends, so that a
    runner stopped by a timeout leaves no X server or emulator behind."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Display:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=dies_with_us)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise Failed("Xvfb did not start")
        self.name = f":{number}"

    def close(self):
        self.process.kill()
        self.process.wait()


class Run:
    """One emulator on one display, with the harness and the game in it."""

    def __init__(self, emulator, label, rows, game, pictures, shape=None):
        self.emulator, self.label, self.rows = emulator, label, rows
        self.pictures = pictures
        self.checks = []
        self.measures = {}
        self.shots = 0
        self.dir = tempfile.mkdtemp(prefix=f"wordsearch-emu-{emulator.name}-")
        self.display = Display()
        env = dict(os.environ, DISPLAY=self.display.name, HOME=self.dir,
                   XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_RUNTIME_DIR=self.dir, LANG="C.UTF-8", **emulator.environment)
        for name in ("TMUX", "STY", "LC_ALL", "LC_CTYPE", "TERM", "COLORTERM", "VTE_VERSION",
                     "KITTY_WINDOW_ID", "ALACRITTY_SOCKET", "KONSOLE_VERSION", "WINDOWID"):
            env.pop(name, None)
        self.env = env
        command = [sys.executable, os.path.join(HERE, "harness.py"), self.dir, game]
        if shape:
            command.append(shape)
        started = time.monotonic()
        self.log = open(os.path.join(self.dir, "emulator.log"), "w")
        self.process = subprocess.Popen(emulator.start(rows, command), env=env, cwd=self.dir,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=dies_with_us)
        try:
            self.before = self.wait_file("before.json", "first answers from the harness",
                                         START_TIMEOUT)
            self.window = self.find_window()
            self.measures["start"] = time.monotonic() - started
            self.focus()
            self.cells, self.shells = self.wait_shell_picture(rows)
            self.shell = self.shells[0]
        except BaseException:
            self.close()
            raise

    # -- plumbing ----------------------------------------------------------

    def gone(self):
        if self.process.poll() is not None:
            with open(os.path.join(self.dir, "emulator.log")) as f:
                raise Failed(f"{self.emulator.name} ended ({self.process.returncode}): "
                             f"{f.read()[-600:]}")

    def wait_file(self, name, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        path = os.path.join(self.dir, name)
        while not os.path.exists(path):
            self.gone()
            if time.monotonic() > deadline:
                raise Failed(f"{self.emulator.name}: no {what} within {timeout:.0f} s")
            time.sleep(0.05)
        with open(path) as f:
            text = f.read()
        return json.loads(text) if name.endswith(".json") else text

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True, timeout=20).stdout

    def find_window(self):
        """The largest window shown: the emulator's."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            best = None
            for window in self.xdotool("search", "--onlyvisible", "--name", ".").split():
                geometry = self.xdotool("getwindowgeometry", "--shell", window)
                size = dict(line.split("=") for line in geometry.split())
                area = int(size.get("WIDTH", 0)) * int(size.get("HEIGHT", 0))
                if best is None or area > best[0]:
                    best = (area, window)
            if best:
                return best[1]
            self.gone()
            if time.monotonic() > deadline:
                raise Failed(f"{self.emulator.name}: no window")
            time.sleep(0.1)

    def focus(self):
        self.xdotool("mousemove", "--window", self.window, "20", "20")
        self.xdotool("windowfocus", self.window)

    def key(self, *names):
        self.xdotool("key", "--delay", "40", *names)

    def type(self, text):
        self.key(*("Return" if ch == "\r" else "space" if ch == " " else ch for ch in text))

    def shot(self, name=None):
        self.gone()
        taken = picture.take(self.display.name)
        self.shots += 1
        taken.name = f"{self.emulator.name}-{self.label}-{self.shots:02d}" + (
            f"-{name}" if name else "")
        taken.save_png(os.path.join(self.pictures, taken.name + ".png"))
        return taken

    def wait(self, test, what, timeout=TIMEOUT):
        """The first picture for which test holds; Failed with the last one's
        name when none does in time."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.shot()
            if test(shot):
                return shot
            if time.monotonic() > deadline:
                raise Failed(f"{self.emulator.name}: {what} not seen in {timeout:.0f} s "
                             f"(last picture {shot.name}.png)")
            time.sleep(0.1)

    def wait_shell_picture(self, rows):
        columns = 80
        found = {}

        def marks(shot):
            found["cells"] = picture.Cells.find(shot, rows, columns)
            return found["cells"] is not None and found["cells"].shows(
                shot, 1, 3, "shell before the game")
        shot = self.wait(marks, "the shell's picture with its two marks")
        # Once it has settled (the focus shown, a notice of the emulator's
        # gone), every picture it shows for a while is the shell's: a
        # blinking cursor shows two.
        time.sleep(max(self.emulator.settle, 0.5))
        pictures = {shot.data: shot}
        end = time.monotonic() + 1.5
        for taken in itertools.count():
            if taken >= 4 and time.monotonic() > end:  # a loaded machine is slow to take them
                break
            again = self.shot()
            pictures.setdefault(again.data, again)
            time.sleep(0.05)
        return found["cells"], list(pictures.values())

    def check(self, name, ok, detail=""):
        self.checks.append((name, bool(ok), detail))

    def close(self):
        open(os.path.join(self.dir, "done"), "w").close()
        try:
            self.process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        self.display.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    # -- the game's side -------------------------------------------------

    def go(self):
        self.started = time.monotonic()
        open(os.path.join(self.dir, "go"), "w").close()

    def sizes(self):
        try:
            with open(os.path.join(self.dir, "sizes")) as f:
                return [(float(t), int(r), int(c)) for t, r, c in
                        (line.split() for line in f if line.endswith("\n"))]
        except FileNotFoundError:
            return []

    def quit_and_compare(self, shape):
        """Ends the game with the emulator's F10 and checks that the shell
        gets back what it had: its answers, its picture, and its cursor
        (shape is what the cursor was: the emulator's own or the shell's)."""
        self.key(self.emulator.quit_key)
        status = self.wait_file("status", "exit status after F10")
        after = self.wait_file("after.json", "answers after the game")
        self.check("exit status 0", status.strip() == "0", status.strip())
        self.check("terminal answers after", after["answered"], "")
        for name in ("size", "text_area", "foreground", "background", "cursor_colour", "shape"):
            what = f"{name} given back" + (f" ({shape} cursor)" if name == "shape" else "")
            self.check(what, after[name] == self.before[name],
                       f"before {self.before[name]}, after {after[name]}")
        rows = self.before["size"][0]
        cursor = (2, 15)
        cells = [(r, c) for r in range(1, rows + 1) for c in range(1, 81)]

        def differ(shot):
            """The cells that differ from the closest of the shell's pictures."""
            return min(([(r, c) for r, c in cells
                         if self.cells.pixels(shot, r, c) != self.cells.pixels(shell, r, c)]
                        for shell in self.shells), key=len)
        # A blinking cursor may be off in one picture, an emulator's notice
        # of its new size may still stand: a few chances.
        deadline = time.monotonic() + 2 + self.emulator.settle
        for taken in itertools.count(1):
            shot = self.shot("after")
            wrong = differ(shot)
            if not wrong or (taken >= 6 and time.monotonic() > deadline):
                break
            time.sleep(0.25)
        pictures = f"{self.shell.name}.png vs {shot.name}.png"
        others = [cell for cell in wrong if cell != cursor]
        self.check("shell's picture given back", not others, f"{pictures}, cells {others[:6]}")
        self.check(f"{shape} cursor given back", cursor not in wrong, pictures)


def first_run(emulator, game, pictures):
    """From 80 x 24: the title where the emulator grows, else the notice."""
    run = Run(emulator, "from24", 24, game, pictures)
    try:
        run.go()
        row, column, notice = flow.size_message(24, 80)
        grown = run.cells.moved(-1) if emulator.scrolls_when_grown else run.cells

        def title_or_notice(shot):
            return (title_seen(grown, shot) or run.cells.shows(shot, row, column, notice))
        shot = run.wait(title_or_notice, "the title or the size notice")
        sizes = run.sizes()
        grew = [t for t, r, c in sizes if (r, c) == (25, 80)]
        if grew:
            run.measures["grown after"] = grew[0]
        if emulator.grows:
            run.check("grows to 80 x 25", grew and title_seen(grown, shot),
                      f"sizes {sizes}, picture {shot.name}.png")
        else:
            run.check("size notice at 80 x 24", run.cells.shows(shot, row, column, notice)
                      and not grew, f"sizes {sizes}, picture {shot.name}.png")
        check_stop(run, title_or_notice)
        run.quit_and_compare("emulator's own")
    finally:
        run.close()
    return run


def check_stop(run, screen_shown):
    """Ctrl+Z gives the player's size back; continued, the game asks again
    where the terminal is too small, and its screen comes back."""
    run.key("ctrl+z")
    stopped = run.wait_file("stop1.json", "the game stopped by Ctrl+Z")
    run.check("player's size at Ctrl+Z", stopped["size"] == run.before["size"],
              f"before {run.before['size']}, stopped {stopped['size']}")
    continued = run.wait_file("continued1.json", "the game continued")
    shot = run.wait(screen_shown, "the game's screen once continued")
    if run.emulator.grows:
        run.check("grows again once continued", continued["size"] == [25, 80],
                  f"continued at {continued['size']}, picture {shot.name}.png")


def title_seen(cells, shot):
    return cells.shows(shot, *flow.TITLE_PROMPT) and cells.shows(shot, 9, 30,
                                                                 "ORIGINAL PROGRAM BY:")


def play_run(emulator, game, pictures):
    """At 80 x 25, with a bar cursor from the shell: the puzzle screen."""
    run = Run(emulator, "play", 25, game, pictures, shape=BAR)
    try:
        run.go()
        cells = run.cells
        run.wait(lambda s: title_seen(cells, s), "the title")
        run.type(" ")
        run.wait(lambda s: cells.shows(s, 1, 30, "DISCLAIMER AND RULES"), "the disclaimer")
        run.type(" ")
        run.wait(lambda s: cells.shows(s, *flow.ORDERING[0]), "the ordering notice")
        run.type(" ")
        run.wait(lambda s: cells.shows(s, 5, 1, flow.COLOUR_PROMPT), "the colour prompt")
        run.type("7\r")
        run.wait(lambda s: cells.shows(s, 21, 1, flow.EXIT_HINT), "the puzzle screen")
        check_cursor(run)
        check_found_word(run)
        check_error_line(run)
        run.quit_and_compare("shell's bar")
    finally:
        run.close()
    return run


def check_cursor(run):
    """The cursor at (1, 1): the cell must differ from the same cell once
    the cursor has moved on. A blinking cursor gets a few pictures."""
    with_cursor = [run.shot("cursor") for _ in range(4)]
    run.type("6")
    time.sleep(0.3)
    without = run.shot("moved")
    changed = max(run.cells.changed(shot, without, 1, 1) for shot in with_cursor)
    run.measures["cursor pixels"] = changed
    run.check("cursor visible", changed > 0,
              f"{changed} pixels of cell (1,1) change: {with_cursor[0].name}.png vs "
              f"{without.name}.png")
    run.type("4")


def check_found_word(run):
    """Answer 1 marked from its first to its last letter: its letters and
    its list entry turn reversed, on the background the grid's letters
    have as their ink."""
    word, first, last = flow.entry(1)
    before = run.shot("unfound")
    run.type(flow.path((1, 1), first).decode() + "\r" + flow.path(first, last).decode() + "\r")
    black = run.cells.background(before, *first)
    places = flow.cells_of(1) + [(word, 41 + i) for i in range(flow.word_length(word))]

    def reversed_everywhere(shot):
        return all(picture.distance(run.cells.background(shot, r, c), black) > picture.FAR
                   for r, c in places)
    try:
        shot = run.wait(reversed_everywhere, "the found word reversed", timeout=8)
        run.check("found word reversed", True, shot.name)
    except Failed as failure:
        run.check("found word reversed", False, str(failure))


def check_error_line(run):
    """A selection that is no word: the error line, gone after a key."""
    answers = {(f, l) for _, f, l in flow.tables().answers.values()}
    first, last = (19, 39), (19, 37)
    assert (first, last) not in answers and (last, first) not in answers
    run.type(flow.path((1, 1), first).decode() + "\r" + flow.path(first, last).decode() + "\r")
    try:
        shot = run.wait(lambda s: run.cells.shows(s, 24, 15, flow.MISS_LINE), "the error line",
                        timeout=8)
        run.check("error line shown", True, shot.name)
        run.type(" ")
        shot = run.wait(lambda s: run.cells.shows(s, 24, 1, " " * 80), "the error line gone",
                        timeout=8)
        run.check("error line blanked", True, shot.name)
    except Failed as failure:
        run.check("error line shown", False, str(failure))


def missing_tools(emulator):
    needed = dict(TOOLS)
    needed[emulator.start(24, ["true"])[0]] = emulator.package
    return [f"{tool} (package {package})" for tool, package in needed.items()
            if shutil.which(tool) is None]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tables", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("emulator", choices=sorted(emulators.EMULATORS))
    parser.add_argument("game")
    args = parser.parse_args()
    emulator = emulators.EMULATORS[args.emulator]
    flow.TABLES = os.path.abspath(args.tables)
    game = os.path.abspath(args.game)
    missing = missing_tools(emulator)
    if missing:
        print("missing: " + ", ".join(missing))
        return 1
    pictures = os.path.join(os.path.abspath(args.pictures), emulator.name)
    shutil.rmtree(pictures, ignore_errors=True)
    os.makedirs(pictures)

    results, errors = {}, []

    def one(label, function):
        try:
            results[label] = function(emulator, game, pictures)
        except Exception as failure:  # reported below, with the others
            errors.append(f"{label}: {type(failure).__name__}: {failure}")
    started = time.monotonic()
    threads = [threading.Thread(target=one, args=pair) for pair in
               (("from 80 x 24", first_run), ("at 80 x 25", play_run))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return report(emulator, results, errors, time.monotonic() - started)


def report(emulator, results, errors, seconds):
    bad = list(errors)
    print(f"{emulator.name}: {seconds:.1f} s")
    for label, run in results.items():
        print(f"  {label}: {run.cells}; " +
              ", ".join(f"{k} {v:.3f}" if isinstance(v, float) else f"{k} {v}"
                        for k, v in run.measures.items()))
        for name, ok, detail in run.checks:
            known = emulators.KNOWN_FAULTS.get((emulator.name, name))
            if ok and known:
                verdict = "PASSES NOW (take it off the known faults)"
                bad.append(f"{label}: {name} passes now")
            elif ok:
                verdict = "ok"
            elif known:
                verdict = "known fault"
                detail = f"({known}) {detail}"
            else:
                verdict = "FAILED"
                bad.append(f"{label}: {name}: {detail}")
            print(f"    {verdict:>11}  {name}  {detail}")
    for line in errors:
        print(f"  ERROR {line}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
