"""A virtual X display (Xvfb) with a window manager (openbox, or metacity where a
test asks for it), and the X tools the tests use on it: xdotool, xwininfo,
xprop, wmctrl and ImageMagick's import.

The window manager makes moves, maximising, full screen and polite closing
behave as on a desktop. Window managers differ in the order and grouping of
the events they send for one change; the geometry tests run under both.
"""
import os
import select
import subprocess
import time
from pathlib import Path

from harness.screen import Image
from harness.waiting import wait_until

SIZE = (1920, 1080)
# How each window manager is started: no session manager, no compositing
# (Xvfb has no GL to composite with).
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "metacity": ["metacity", "--sm-disable", "--compositor=none"],
}
FIRST_DISPLAY = 100  # above the numbers people pick by hand


class Display:
    def __init__(self, number, xvfb, wm, log_dir):
        self.name = f":{number}"
        self._xvfb = xvfb
        self._wm = wm
        self._log_dir = log_dir

    @classmethod
    def start(cls, log_dir, size=SIZE, wm="openbox"):
        """Starts Xvfb on a free display (or on VURN_E2E_DISPLAY) and WM on it."""
        if wm not in WINDOW_MANAGERS:
            raise ValueError(f"no window manager {wm!r}; known: {', '.join(WINDOW_MANAGERS)}")
        log_dir = Path(log_dir)
        log_dir.mkdir(parents=True, exist_ok=True)
        number, xvfb = _start_xvfb(size, log_dir)
        display = cls(number, xvfb, None, log_dir)
        try:
            display._wm = display._start_wm(wm)
        except BaseException:
            display.stop()
            raise
        return display

    def stop(self):
        for process in (self._wm, self._xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    @property
    def env(self):
        return {"DISPLAY": self.name}

    def run(self, *args, check=True):
        """Runs an X client on this display; returns its standard output."""
        done = subprocess.run(args, env={**os.environ, **self.env}, capture_output=True,
                              text=True, timeout=30)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, args))} failed ({done.returncode}): "
                               f"{done.stderr.strip()}")
        return done.stdout

    def active_window(self):
        """The id of the window with the focus, or None."""
        out = self.run("xdotool", "getactivewindow", check=False).strip()
        return int(out) if out else None

    def key(self, *keys):
        """Presses keys (xdotool names, e.g. "ctrl+s") as the user would: on the focused window."""
        self.run("xdotool", "key", "--delay", "50", *keys)

    def screenshot(self):
        """The whole screen."""
        return Image.capture(self, "root")

    def _start_wm(self, name):
        home = self._log_dir / f"{name}-home"
        home.mkdir(exist_ok=True)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
               "XDG_CONFIG_HOME": str(home / ".config"), **self.env}
        log_path = self._log_dir / f"{name}.log"
        log = open(log_path, "wb")
        wm = subprocess.Popen(WINDOW_MANAGERS[name], env=env, stdin=subprocess.DEVNULL,
                              stdout=log, stderr=log, start_new_session=True)
        log.close()

        def managed():
            if wm.poll() is not None:
                raise RuntimeError(f"{name} exited; see {log_path}")
            return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)

        wait_until(managed, 20, f"{name} to manage the display")
        return wm


def _start_xvfb(size, log_dir):
    wanted = os.environ.get("VURN_E2E_DISPLAY")
    if wanted:
        numbers = [int(wanted.lstrip(":"))]
    else:
        numbers = [n for n in range(FIRST_DISPLAY, FIRST_DISPLAY + 100)
                   if not Path(f"/tmp/.X{n}-lock").exists()]
    for number in numbers:
        xvfb = _try_xvfb(number, size, log_dir)
        if xvfb:
            return number, xvfb
    raise RuntimeError(f"no X display could be started (tried {numbers[:1]}..{numbers[-1:]}); "
                       f"see {log_dir / 'xvfb.log'}")


def _try_xvfb(number, size, log_dir):
    """Xvfb on :NUMBER once it accepts clients, or None when the number is taken."""
    ready_read, ready_write = os.pipe()
    log = open(log_dir / "xvfb.log", "ab")
    xvfb = subprocess.Popen(
        ["Xvfb", f":{number}", "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp",
         "-displayfd", str(ready_write)],
        pass_fds=(ready_write,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
        start_new_session=True)
    os.close(ready_write)
    log.close()
    try:
        if _read_line(ready_read, 20):
            return xvfb
    finally:
        os.close(ready_read)
    if xvfb.poll() is None:
        xvfb.kill()
    xvfb.wait()
    return None


def _read_line(fd, timeout):
    """The first line written to FD (without its end), or "" at end of file or timeout.

    Xvfb writes the display number once it accepts clients, then the line end;
    the pipe must stay open until both have arrived, or Xvfb stops.
    """
    deadline = time.monotonic() + timeout
    line = b""
    while not line.endswith(b"\n"):
        readable, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(fd, 16) if readable else b""
        if not chunk:
            return ""
        line += chunk
    return line.decode().strip()
