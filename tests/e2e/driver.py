"""Runs a program in a real terminal: a detached tmux pane of its own.

Every tmux server has its own socket and no configuration file, and goes
when the test ends. `Pane` is the terminal: keys in through send-keys, the
picture and the cursor out through capture-pane and display, every read
retried until the expected picture appears or the timeout passes. When the
server goes, the game must go too: a game still running a few seconds after
its terminal went away fails the test.

`Game` runs the game under a small script that records the terminal
settings before and after the game, its process id and its exit status.
The robust tests build their own panes on `Pane` (a shell, or the game
itself as the pane's program).
"""

import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

import cells

TIMEOUT = 8.0  # seconds for one expected picture; generous for loaded CI
POLL = 0.01
LEFT_BEHIND_SECONDS = 20.0  # from the terminal going away to the game's end: a
# sanitized build's checks at exit take seconds on a loaded two-core machine;
# a game really left behind runs on for ever


class Timeout(AssertionError):
    pass


class MissingTool(AssertionError):
    """A program the tests need is not installed: a failure, never a skip."""


def require(program, package):
    """Fails, naming the Debian package, when program is not on PATH."""
    if shutil.which(program) is None:
        raise MissingTool(f"{program} is not installed: these tests need the Debian package "
                          f"{package} (apt-get install {package})")


# -- processes, as /proc shows them ---------------------------------------

def process_state(pid):
    """The state letter of a process, or None when it no longer exists."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def process_gone(pid):
    # A zombie has ended; nothing may be left to reap it in a container.
    return process_state(pid) in (None, "Z", "X")


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def wait_until(probe, seconds):
    """Retries probe until it gives a true value or seconds pass."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(POLL)


def settings(options, first=None):
    """tmux commands that set each (name, value) globally, ";" between."""
    commands = [first] if first and options else []
    for name, value in options:
        commands += ["set", "-g", name, value, ";"]
    return commands[:-1] if first else commands


class Pane:
    """One tmux server of its own with one window, "main", of one pane."""

    def __init__(self, command, rows=cells.ROWS, columns=cells.COLUMNS, terminal=None,
                 cwd=None, env=None, options=()):
        """command: the pane's shell command; terminal: the pane's TERM
        (tmux's default when None); env: variables for the server and the
        pane; options: (name, value) global options set once the session
        exists (window options such as remain-on-exit need one)."""
        require("tmux", "tmux")
        self.rows = rows
        self.columns = columns
        self.socket = f"wordsearch-{os.getpid()}-{uuid.uuid4().hex[:10]}"
        self.socket_path = None
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("TMUX") and k not in ("LC_ALL", "LC_CTYPE", "STY",
                                                              "WINDOW")}
        self.env["LANG"] = "C.UTF-8"
        self.env.update(env or {})
        before = [("status", "off"), ("exit-empty", "off")]
        if terminal:
            before.append(("default-terminal", terminal))
        where = ["-c", cwd] if cwd else []
        self.tmux("-f", "/dev/null", "-u", *settings(before),
                  "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "-s", "main", *where, command, *settings(options, first=";"))
        self.socket_path, *size = self.tmux(
            "display", "-p", "-t", "main",
            "#{socket_path} #{pane_width} #{pane_height}").split()
        if size != [str(columns), str(rows)]:
            self.close()
            raise AssertionError(f"pane is {size}, not {columns} x {rows}")

    # -- plumbing ---------------------------------------------------------

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, *args],
                                env=self.env, capture_output=True, text=True,
                                timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError(f"tmux {args[0]}: {result.stderr.strip()}")
        return result.stdout

    def pane_pid(self):
        return int(self.tmux("display", "-p", "-t", "main", "#{pane_pid}"))

    def game_pid(self):
        """The game's process id once known, else None (subclasses say)."""
        return None

    def describe(self):
        """A line about the game's process for failure messages."""
        pid = self.game_pid()
        if pid is None:
            return "no game process"
        try:
            with open(f"/proc/{pid}/wchan") as f:
                wchan = f.read()
        except OSError:
            wchan = "?"
        return f"game {pid} state {process_state(pid)} waiting in {wchan}"

    def close(self):
        """Ends the tmux server; then the game must end by itself. One left
        running is killed, and the test fails."""
        self.stop_server()
        pid = self.game_pid()
        if pid is None or wait_until(lambda: process_gone(pid), LEFT_BEHIND_SECONDS):
            return
        where = self.describe()
        try:
            os.kill(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        raise AssertionError(f"the game was still running {LEFT_BEHIND_SECONDS:.0f} s after "
                             f"its terminal went away: {where}")

    def stop_server(self):
        self.tmux("kill-server", check=False)
        try:
            os.unlink(self.socket_path)
        except (TypeError, OSError):
            pass

    # -- the player's side ----------------------------------------------

    def send(self, data):
        """Types raw bytes (a str is sent as its UTF-8 bytes) in one go."""
        if isinstance(data, str):
            data = data.encode()
        if data:
            self.tmux("send-keys", "-t", "main", "-H", *(f"{b:02x}" for b in data))

    def send_keys(self, *names):
        """Presses keys by tmux's names ("Enter", "F10", "C-c")."""
        self.tmux("send-keys", "-t", "main", *names)

    def send_text(self, text):
        self.tmux("send-keys", "-t", "main", "-l", text)

    def paste(self, data):
        with tempfile.NamedTemporaryFile("w", delete=False) as f:
            f.write(data)
        try:
            self.tmux("load-buffer", "-b", "flood", f.name)
            self.tmux("paste-buffer", "-d", "-b", "flood", "-t", "main")
        finally:
            os.unlink(f.name)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "main", "-x", str(columns), "-y", str(rows))
        self.wait_for(lambda: self.size() == (columns, rows), f"a {columns} x {rows} pane")

    def size(self):
        w, h = self.tmux("display", "-p", "-t", "main", "#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def lines(self):
        """The pane's text, one string per row."""
        text = self.tmux("capture-pane", "-p", "-t", "main")
        return text[:-1].split("\n") if text.endswith("\n") else text.split("\n")

    def text(self):
        return "\n".join(self.lines())

    def screen(self, keep_defaults=False):
        """The picture of rows x columns cells at the pane's top left."""
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "main",
                         "-S", "0", "-E", str(self.rows - 1))
        width = self.size()[0]
        screen = cells.parse(text, self.rows, width, keep_defaults)
        screen.grid = [row[:self.columns] for row in screen.grid]
        return screen

    def cursor(self):
        """(row, column, shown) with row and column counted from 1."""
        x, y, flag = self.tmux("display", "-p", "-t", "main",
                               "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, int(flag)

    def at(self):
        """(row, column) of the cursor, counted from 1."""
        return self.cursor()[:2]

    def wait_for(self, probe, what, timeout=TIMEOUT):
        """Retries probe until it gives a true value; fails with the picture."""
        value = wait_until(probe, timeout)
        if not value:
            raise Timeout(f"timed out waiting for {what}; {self.describe()}; the screen:\n"
                          f"{self.text()}\ncursor {self.cursor()}")
        return value

    def wait(self, predicate, what, timeout=TIMEOUT):
        """Captures until predicate(screen) holds; returns that screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise Timeout(f"timed out waiting for {what}; {self.describe()}; the screen:\n"
                              f"{screen.dump()}\ncursor {self.cursor()}")
            time.sleep(POLL)

    def expect(self, check, timeout=TIMEOUT):
        """Captures until check(screen) passes without an AssertionError and
        returns that screen; on timeout the last failure is raised. The game
        draws row by row, so a whole picture is checked this way, never on
        the first capture that shows one piece of it."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            try:
                check(screen)
                return screen
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
            time.sleep(POLL)

    def wait_text(self, row, column, text, timeout=TIMEOUT):
        return self.wait(lambda s: s.has_text(row, column, text),
                         f"{text!r} at row {row}, column {column}", timeout)

    def wait_cursor(self, row, column, shown=1, timeout=TIMEOUT):
        self.wait_for(lambda: self.cursor() == (row, column, shown),
                      f"the cursor at {(row, column, shown)}", timeout)


SCRIPT = """\
trap ':' INT  # Ctrl+C is the game's to act on; the script goes on
{gate}{prelude}stty -g > before
sh -c 'echo $$ > game.pid.tmp; mv game.pid.tmp game.pid; exec "$0" "$@"' {command}
code=$?
stty -g > after
echo $code > status.tmp
mv status.tmp status
exec sleep 3600
"""


class Game(Pane):
    """One run of the game under the recording script."""

    def __init__(self, binary, rows=cells.ROWS, columns=cells.COLUMNS,
                 terminal="tmux-256color", game_env=None, prelude="",
                 inside_screen=False, inside_emacs=None, record=False):
        """game_env: variables set for the game alone; prelude: shell
        commands run in the pane before it; inside_screen: the script runs
        in GNU screen (TERM=screen, defbce off) inside the pane;
        inside_emacs: "ansi-term" or "term", the script runs in that
        terminal of `emacs -nw -Q` (TERM=eterm-color) inside the pane;
        record: every byte the pane's programs write is kept (see
        output())."""
        self.binary = os.path.abspath(binary)
        self.dir = tempfile.mkdtemp(prefix="wordsearch-e2e-")
        command = [self.binary]
        if game_env:
            command = ["env", *(f"{k}={v}" for k, v in game_env.items()), *command]
        gate = ""
        if record:
            # The script waits until the pane's output is piped to a file.
            os.mkfifo(os.path.join(self.dir, "gate"))
            gate = "read go < gate\n"
        with open(os.path.join(self.dir, "run.sh"), "w") as f:
            f.write(SCRIPT.format(gate=gate, prelude=prelude + "\n" if prelude else "",
                                  command=" ".join(map(shlex.quote, command))))
        pane_command = "sh run.sh"
        env = {}
        if inside_screen:
            require("screen", "screen")
            pane_command, env = self._screen_command()
        if inside_emacs:
            require("emacs", "emacs-nox")
            pane_command = self._emacs_command(inside_emacs)
            # Emacs' window around the terminal: a column for its line-end
            # mark, a mode line and an echo area; 8 colours, bold as bright.
            self.emacs_margin = (1, 2)
            columns, rows, terminal = columns + 1, rows + 2, "screen"
        try:
            super().__init__(pane_command, rows, columns, terminal, cwd=self.dir, env=env)
            if inside_emacs:  # the game's terminal is the window's top-left part
                self.columns, self.rows = columns - 1, rows - 2
            if record:
                self._record()
        except BaseException:
            shutil.rmtree(self.dir, ignore_errors=True)
            raise

    def _screen_command(self):
        """GNU screen with a private socket folder and settings of its own:
        no erase in colour, no status or messages that would draw on the
        picture."""
        screen_dir = os.path.join(self.dir, "screen")
        os.mkdir(screen_dir, 0o700)
        rc = os.path.join(self.dir, "screenrc")
        with open(rc, "w") as f:
            # autodetach off: screen ends, not detaches, when tmux goes.
            f.write("startup_message off\ndefbce off\nterm screen\nvbell off\n"
                    "msgwait 0\nhardstatus off\nautodetach off\n")
        return f"screen -c {shlex.quote(rc)} sh run.sh", {"SCREENDIR": screen_dir}

    def _emacs_command(self, which):
        """Emacs with no settings of its own and no menu bar, its one window
        a terminal (Emacs' term.el) running the script."""
        script = os.path.join(self.dir, "run-in-emacs.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\ncd {shlex.quote(self.dir)} && exec sh run.sh\n")
        os.chmod(script, 0o755)
        start = (f'(progn (menu-bar-mode -1) (redisplay) '
                 f'(setq read-process-output-max (* 1024 1024)) ({which} "{script}"))')
        return f"emacs -nw -Q --eval {shlex.quote(start)}"

    def _record(self):
        self.output_path = os.path.join(self.dir, "output")
        self.tmux("pipe-pane", "-O", "-t", "main", f"cat > {shlex.quote(self.output_path)}")
        # Opened without blocking, retried until the script waits on it.
        gate = wait_until(self._open_gate, TIMEOUT)
        if gate is None:
            raise Timeout("the script never waited on its gate")
        os.write(gate, b"go\n")
        os.close(gate)

    def _open_gate(self):
        try:
            return os.open(os.path.join(self.dir, "gate"), os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            return None

    def output(self, ending, timeout=TIMEOUT):
        """The bytes written to the pane so far, once they end with ending
        (the pipe may lag behind the pane)."""
        def ended():
            with open(self.output_path, "rb") as f:
                data = f.read()
            return data if data.endswith(ending) else None
        data = wait_until(ended, timeout)
        if data is None:
            with open(self.output_path, "rb") as f:
                raise Timeout(f"the output does not end with {ending!r}: {f.read()[-200:]!r}")
        return data

    def close(self):
        """Ends screen and tmux; the game must then end by itself."""
        if "SCREENDIR" in self.env:
            subprocess.run(["screen", "-X", "quit"], env=self.env, capture_output=True,
                           timeout=20)
        try:
            super().close()
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)

    def _read(self, name):
        try:
            with open(os.path.join(self.dir, name)) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def describe(self):
        return f"{super().describe()}, status {self.status()}"

    # -- the end of the run ----------------------------------------------

    def status(self):
        """The exit status once the game has ended, else None."""
        text = self._read("status")
        return None if text is None else int(text)

    def wait_exit(self, timeout=TIMEOUT):
        self.wait_for(lambda: self.status() is not None, "the game's end", timeout)
        return self.status()

    def settings_before_and_after(self):
        return self._read("before"), self._read("after")

    def game_pid(self, wait=False, timeout=TIMEOUT):
        """The game's process id once the script has written it; with wait,
        waits for it."""
        text = self._read("game.pid")
        if text is None and wait:
            text = wait_until(lambda: self._read("game.pid"), timeout)
        return None if text is None else int(text)

    def kill(self, signo):
        os.kill(self.game_pid(wait=True), signo)
