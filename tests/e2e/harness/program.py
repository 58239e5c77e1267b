"""The real program under test, and its windows as the X server sees them."""
import dataclasses
import os
import re
import signal
import subprocess
import time
from pathlib import Path

from harness.screen import Image
from harness.waiting import wait_until

TITLE = "Vurn"


@dataclasses.dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def size(self):
        return (self.width, self.height)


class Program:
    """One run of the program as USER on DISPLAY; standard output and error go to files."""

    def __init__(self, build, display, user, env=None):
        self.build = build
        self.display = display
        self.user = user
        run = len(list(user.root.glob("run-*.stderr"))) + 1
        self.stdout_path = user.root / f"run-{run}.stdout"
        self.stderr_path = user.root / f"run-{run}.stderr"
        with open(self.stdout_path, "ab") as out, open(self.stderr_path, "ab") as err:
            # A session of its own, so that stop() also ends the web view's processes.
            self.proc = subprocess.Popen([str(build.program)], env=user.env(display, **(env or {})),
                                         cwd=user.home, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=err, start_new_session=True)

    @property
    def pid(self):
        return self.proc.pid

    @property
    def running(self):
        return self.proc.poll() is None

    @property
    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    @property
    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    def windows(self):
        """The visible top-level windows of the program and of the processes it started (the
        file dialog helper shows the save dialog)."""
        found = []
        for pid in (self.pid, *descendants(self.pid)):
            out = self.display.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                                   "--name", "", check=False)
            found += [Window(self.display, int(line)) for line in out.split()]
        return found

    def wait_for_window(self, title=TITLE, timeout=30):
        """The program's visible window titled TITLE, once it is mapped."""

        def found():
            if not self.running:
                raise RuntimeError(f"the program exited with {self.proc.returncode} before "
                                   f"showing a window; standard error:\n{self.stderr}")
            return next((w for w in self.windows() if w.title == title), None)

        return wait_until(found, timeout, f"a window titled {title!r}", interval=0.2)

    def wait_exit(self, timeout=20):
        """The exit code, once the program has ended."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the program did not exit within {timeout} s") from None

    def wait_for_stderr(self, text, timeout=15):
        return wait_until(lambda: text in self.stderr, timeout, f"{text!r} on standard error")

    def close(self, timeout=20):
        """Closes the main window politely, then waits for the exit code."""
        self.wait_for_window().close()
        return self.wait_exit(timeout)

    def stop(self):
        """Ends the program and everything it started, if still running."""
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait(10)


def descendants(pid):
    """The PIDs of every process below PID, read from /proc."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: fields follow the last ')'.
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry.name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class Window:
    """A top-level X window. Sizes are of the client area, in screen pixels."""

    def __init__(self, display, window_id):
        self.display = display
        self.id = window_id

    def __repr__(self):
        return f"Window(0x{self.id:x})"

    @property
    def title(self):
        return self.display.run("xdotool", "getwindowname", str(self.id), check=False).rstrip("\n")

    def geometry(self):
        """Where the client area is on the screen and how large it is."""
        info = self.display.run("xwininfo", "-id", str(self.id))
        value = lambda label: int(re.search(rf"{label}:\s+(-?\d+)", info)[1])
        return Rect(value("Absolute upper-left X"), value("Absolute upper-left Y"),
                    value("Width"), value("Height"))

    @property
    def size(self):
        return self.geometry().size

    def frame_extents(self):
        """The window manager's frame: (left, right, top, bottom)."""
        out = self.display.run("xprop", "-id", str(self.id), "_NET_FRAME_EXTENTS")
        return tuple(int(n) for n in re.findall(r"\d+", out.split("=", 1)[1]))

    def types(self):
        """The window types it asks the window manager for, lower case: {"dialog"}, {"normal"}."""
        out = self.display.run("xprop", "-id", str(self.id), "_NET_WM_WINDOW_TYPE")
        return {t.lower() for t in re.findall(r"_NET_WM_WINDOW_TYPE_(\w+)", out)}

    def states(self):
        """The window manager's states, lower case: {"maximized_vert", "fullscreen", ...}."""
        out = self.display.run("xprop", "-id", str(self.id), "_NET_WM_STATE")
        return {s.lower() for s in re.findall(r"_NET_WM_STATE_(\w+)", out)}

    def wait_for_size(self, size, timeout=10):
        return wait_until(lambda: self.size == tuple(size) and self.geometry(), timeout,
                          f"{self} to be {size[0]}x{size[1]}; it is {self.size}")

    def wait_until_settled(self, timeout=10, quiet=0.5):
        """The geometry once it has stayed the same for QUIET seconds."""
        deadline = time.monotonic() + timeout
        last, since = self.geometry(), time.monotonic()
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise TimeoutError(f"{self} kept moving for {timeout} s; last at {last}")
            time.sleep(0.1)
            now = self.geometry()
            if now != last:
                last, since = now, time.monotonic()
        return last

    def resize(self, width, height):
        """Asks for a new client size, as a user dragging the border would."""
        self.display.run("xdotool", "windowsize", str(self.id), str(width), str(height))

    def move(self, x, y):
        self.display.run("xdotool", "windowmove", str(self.id), str(x), str(y))

    def activate(self):
        self.display.run("xdotool", "windowactivate", "--sync", str(self.id))

    def minimize(self):
        self.display.run("xdotool", "windowminimize", str(self.id))

    def set_state(self, add=(), remove=()):
        """Changes window manager states, e.g. add=("maximized_vert", "maximized_horz")."""
        for action, states in (("remove", remove), ("add", add)):
            if states:
                self.display.run("wmctrl", "-i", "-r", str(self.id), "-b",
                                 ",".join((action, *states)))

    def maximize(self):
        self.set_state(add=("maximized_vert", "maximized_horz"))

    def fullscreen(self):
        self.set_state(add=("fullscreen",))

    def close(self):
        """Asks the window manager to close the window: the close button, not a kill."""
        self.display.run("wmctrl", "-i", "-c", str(self.id))

    def key(self, *keys):
        """Focuses the window and presses KEYS (xdotool names such as "alt+F4")."""
        self.activate()
        self.display.key(*keys)

    def click(self, x, y, button=1):
        """Clicks at (X, Y) of the client area."""
        self.activate()
        self.display.run("xdotool", "mousemove", "--window", str(self.id), str(x), str(y),
                         "click", str(button))

    def screenshot(self):
        """What the screen shows of the client area."""
        return Image.capture(self.display, self.id)
