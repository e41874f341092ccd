"""The emulators the tier runs, with their default settings, and how each
is started at a given size with a command in it."""

import dataclasses


@dataclasses.dataclass
class Emulator:
    name: str
    package: str
    start: object          # (rows, command) -> argv
    grows: bool            # honours a request to resize its text area
    quit_key: str = "F10"  # the key a player ends the game with there
    environment: dict = dataclasses.field(default_factory=dict)
    settle: float = 0.0    # seconds a notice of its own stands after a resize
    # Grown by a request, its window keeps its height without a window
    # manager: the text area scrolls by the rows it gained.
    scrolls_when_grown: bool = False


def _xterm(rows, command):
    return ["xterm", "-geometry", f"80x{rows}", "-e", *command]


def _xterm_window_ops(rows, command):
    """xterm as the README says to let it grow."""
    return ["xterm", "-xrm", "XTerm*allowWindowOps: true", "-geometry", f"80x{rows}",
            "-e", *command]


def _urxvt(rows, command):
    return ["urxvt", "-geometry", f"80x{rows}", "-e", *command]


def _mlterm(rows, command):
    return ["mlterm", "--geometry", f"80x{rows}", "-e", *command]


def _st(rows, command):
    return ["st", "-g", f"80x{rows}", "-e", *command]


def _kitty(rows, command):
    return ["kitty", "--config", "NONE", "-o", "initial_window_width=80c",
            "-o", f"initial_window_height={rows}c", "-o", "remember_window_size=no", *command]


def _alacritty(rows, command):
    return ["alacritty", "--config-file", "/dev/null",
            "-o", "window.dimensions.columns=80", "-o", f"window.dimensions.lines={rows}",
            "-e", *command]


def _xfce4(rows, command):
    return ["xfce4-terminal", "--disable-server", f"--geometry=80x{rows}", "-x", *command]


def _konsole(rows, command):
    return ["konsole", "--nofork", "-p", "TerminalColumns=80", "-p", f"TerminalRows={rows}",
            "-e", *command]


GL = {"LIBGL_ALWAYS_SOFTWARE": "1"}

EMULATORS = {e.name: e for e in (
    Emulator("xterm", "xterm", _xterm, grows=False),
    Emulator("xterm-windowops", "xterm", _xterm_window_ops, grows=True),
    Emulator("urxvt", "rxvt-unicode", _urxvt, grows=True),
    Emulator("mlterm", "mlterm", _mlterm, grows=True),
    Emulator("st", "stterm", _st, grows=False),
    Emulator("kitty", "kitty", _kitty, grows=False, environment=GL),
    Emulator("alacritty", "alacritty", _alacritty, grows=False, environment=GL),
    # F10 opens its menu bar; Ctrl+F10 reaches the game.
    Emulator("xfce4-terminal", "xfce4-terminal", _xfce4, grows=True, quit_key="ctrl+F10"),
    # Shows its new size over the text for a second after each resize.
    Emulator("konsole", "konsole", _konsole, grows=True, settle=1.5, scrolls_when_grown=True),
)}

# Faults of today's game, or of the emulator, by emulator and check, with
# the reason: each must still fail, so that a fix is noticed and its check
# turned on.
SHAPE = "the shape cannot be asked there, and what is given back is not the shell's"
KNOWN_FAULTS = {
    **{(name, "shell's bar cursor given back"): SHAPE
       for name in ("urxvt", "st", "alacritty", "konsole")},
    ("urxvt", "emulator's own cursor given back"):
        "it can neither report nor reset its cursor colour: the game's grey stays",
    **{("alacritty", check): "it answers OSC 12 ? with the colour set after the question "
       "in the same write: the game gives back its own grey"
       for check in ("cursor_colour given back", "emulator's own cursor given back")},
}
