"""Runs the game in a real terminal: a detached 80 x 25 tmux pane of its own.

The pane runs `sh` on a small script that records the terminal settings
before and after the game, the game's process id and its exit status. The
test talks to the game only as a player would: keys in through send-keys,
the picture and the cursor out through capture-pane and display. Every read
is retried until the expected picture appears or the timeout passes.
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


def tmux_available():
    return shutil.which("tmux") is not None


class Timeout(AssertionError):
    pass


class Game:
    """One run of the game in its own tmux server."""

    def __init__(self, binary, rows=cells.ROWS, columns=cells.COLUMNS,
                 terminal="tmux-256color", game_env=None, prelude="",
                 inside_screen=False, record=False):
        """game_env: variables set for the game alone; prelude: shell
        commands run in the pane before it; inside_screen: the script runs
        in GNU screen (TERM=screen, defbce off) inside the pane; record:
        every byte the pane's programs write is kept (see output())."""
        self.binary = os.path.abspath(binary)
        self.rows = rows
        self.columns = columns
        self.dir = tempfile.mkdtemp(prefix="wordsearch-e2e-")
        self.socket = f"wordsearch-e2e-{os.getpid()}-{uuid.uuid4().hex[:10]}"
        self.env = dict(os.environ)
        for name in ("TMUX", "TMUX_PANE", "LC_ALL", "LC_CTYPE", "STY", "WINDOW"):
            self.env.pop(name, None)
        self.env["LANG"] = "C.UTF-8"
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
        if inside_screen:
            pane_command = self._screen_command()
        try:
            self._start(rows, columns, terminal, pane_command)
            if record:
                self._record()
        except BaseException:
            self.close()
            raise

    def _screen_command(self):
        """GNU screen with a private socket folder and settings of its own:
        no erase in colour, no status or messages that would draw on the
        picture."""
        self.env["SCREENDIR"] = os.path.join(self.dir, "screen")
        os.mkdir(self.env["SCREENDIR"], 0o700)
        rc = os.path.join(self.dir, "screenrc")
        with open(rc, "w") as f:
            # autodetach off: screen ends, not detaches, when tmux goes.
            f.write("startup_message off\ndefbce off\nterm screen\nvbell off\n"
                    "msgwait 0\nhardstatus off\nautodetach off\n")
        return f"screen -c {shlex.quote(rc)} sh run.sh"

    def _record(self):
        self.output_path = os.path.join(self.dir, "output")
        self.tmux("pipe-pane", "-O", "-t", "e2e", f"cat > {shlex.quote(self.output_path)}")
        # Opened without blocking, retried until the script waits on it.
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                gate = os.open(os.path.join(self.dir, "gate"), os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise Timeout("the script never waited on its gate")
                time.sleep(POLL)
        os.write(gate, b"go\n")
        os.close(gate)

    def output(self, ending, timeout=TIMEOUT):
        """The bytes written to the pane so far, once they end with ending
        (the pipe may lag behind the pane)."""
        deadline = time.monotonic() + timeout
        while True:
            with open(self.output_path, "rb") as f:
                data = f.read()
            if data.endswith(ending):
                return data
            if time.monotonic() > deadline:
                raise Timeout(f"the output does not end with {ending!r}: {data[-200:]!r}")
            time.sleep(POLL)

    def _start(self, rows, columns, terminal, pane_command):
        self.tmux("-f", "/dev/null", "-u",
                  "set", "-g", "default-terminal", terminal, ";",
                  "set", "-g", "status", "off", ";",
                  "set", "-g", "exit-empty", "off", ";",
                  "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "-s", "e2e", "-c", self.dir, pane_command)
        self.socket_path, *size = self.tmux(
            "display", "-p", "-t", "e2e",
            "#{socket_path} #{pane_width} #{pane_height}").split()
        if size != [str(columns), str(rows)]:
            raise AssertionError(f"pane is {size}, not {columns} x {rows}")

    # -- plumbing ---------------------------------------------------------

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, *args],
                                env=self.env, capture_output=True, text=True,
                                timeout=20)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {args[0]}: {result.stderr.strip()}")
        return result.stdout

    def close(self):
        """Kills the tmux server and anything of ours left in the pane."""
        if "SCREENDIR" in self.env:
            subprocess.run(["screen", "-X", "quit"], env=self.env, capture_output=True,
                           timeout=20)
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       env=self.env, capture_output=True, timeout=20)
        pid = self.game_pid(wait=False)
        if pid is not None and self.status() is None and self._is_ours(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        shutil.rmtree(self.dir, ignore_errors=True)
        try:
            os.unlink(self.socket_path)
        except (AttributeError, OSError):
            pass

    def _is_ours(self, pid):
        try:
            return os.readlink(f"/proc/{pid}/exe") == os.path.realpath(self.binary)
        except OSError:
            return False

    def _read(self, name):
        try:
            with open(os.path.join(self.dir, name)) as f:
                return f.read()
        except FileNotFoundError:
            return None

    # -- the player's side ----------------------------------------------

    def send(self, data):
        """Types raw bytes (a str is sent as its UTF-8 bytes) in one go."""
        if isinstance(data, str):
            data = data.encode()
        if data:
            self.tmux("send-keys", "-t", "e2e", "-H", *(f"{b:02x}" for b in data))

    def screen(self, keep_defaults=False):
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e")
        return cells.parse(text, self.rows, self.columns, keep_defaults)

    def cursor(self):
        """(row, column, shown) with row and column counted from 1."""
        x, y, flag = self.tmux("display", "-p", "-t", "e2e",
                               "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(y) + 1, int(x) + 1, int(flag)

    def wait(self, predicate, what, timeout=TIMEOUT):
        """Captures until predicate(screen) holds; returns that screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise Timeout(f"timed out waiting for {what}; the screen:\n{screen.dump()}"
                              f"\ncursor {self.cursor()}, status {self.status()}")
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
        deadline = time.monotonic() + timeout
        while True:
            now = self.cursor()
            if now == (row, column, shown):
                return
            if time.monotonic() > deadline:
                raise Timeout(f"cursor is {now}, expected {(row, column, shown)};"
                              f" the screen:\n{self.screen().dump()}")
            time.sleep(POLL)

    # -- the end of the run ----------------------------------------------

    def status(self):
        """The exit status once the game has ended, else None."""
        text = self._read("status")
        return None if text is None else int(text)

    def wait_exit(self, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.status() is None:
            if time.monotonic() > deadline:
                raise Timeout(f"the game did not end; the screen:\n{self.screen().dump()}")
            time.sleep(POLL)
        return self.status()

    def settings_before_and_after(self):
        return self._read("before"), self._read("after")

    def game_pid(self, wait=True, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            text = self._read("game.pid")
            if text is not None:
                return int(text)
            if not wait or time.monotonic() > deadline:
                return None
            time.sleep(POLL)

    def kill(self, signo):
        os.kill(self.game_pid(), signo)
