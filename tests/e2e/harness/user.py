"""A throw-away user account for one test: home, XDG folders and temporary
folder under the test's own directory, and a recording default handler.

The program hands URLs and files to the desktop's default application (GIO).
Here that application is record_launch.py, made the default for web, mail and
telephone links and for installer files through a .desktop file and
mimeapps.list in the user's XDG folders; every launch is appended to a log
that the test reads instead of a browser opening.
"""
import dataclasses
import json
import os
import sys
from pathlib import Path

from harness.waiting import wait_until

RECORDER = Path(__file__).resolve().parent / "record_launch.py"

URL_TYPES = ("x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
             "x-scheme-handler/tel")
INSTALLER_TYPES = ("application/x-ms-dos-executable", "application/x-msdos-program",
                   "application/x-msi", "application/x-msdownload",
                   "application/vnd.microsoft.portable-executable")

# One handler for URLs (given as URLs) and one for files (given as paths).
HANDLERS = {
    "url": ("vurn-test-browser.desktop", URL_TYPES, "%U"),
    "file": ("vurn-test-installer.desktop", INSTALLER_TYPES, "%F"),
}


@dataclasses.dataclass(frozen=True)
class Launch:
    kind: str  # "url" or "file"
    args: list  # the URLs or file paths, as the handler received them


class User:
    def __init__(self, root):
        self.root = Path(root)
        self.home = self.root / "home"
        self.config = self.home / ".config"  # XDG_CONFIG_HOME
        self.data = self.home / ".local" / "share"  # XDG_DATA_HOME
        self.cache = self.home / ".cache"  # XDG_CACHE_HOME
        self.runtime = self.root / "runtime"  # XDG_RUNTIME_DIR
        self.tmp = self.root / "tmp"  # TMPDIR
        self.launch_log = self.root / "launches.jsonl"
        for folder in (self.config, self.data, self.cache, self.runtime, self.tmp):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        self._install_handlers()

    def env(self, display, **extra):
        """The whole environment of a program run by this user on DISPLAY."""
        return {
            "PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
            "LANG": "C.UTF-8",
            "HOME": str(self.home),
            "USER": os.environ.get("USER", "root"),
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_DATA_HOME": str(self.data),
            "XDG_CACHE_HOME": str(self.cache),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "TMPDIR": str(self.tmp),
            # There is no accessibility bus (nor a D-Bus session) on the test
            # display: without these GTK waits for one before the window shows,
            # and the web process warns on standard error.
            "NO_AT_BRIDGE": "1",
            "WEBKIT_A11Y_BUS_ADDRESS": "",
            **display.env,
            **extra,
        }

    def launches(self):
        """Every launch of a default handler so far, oldest first."""
        try:
            lines = self.launch_log.read_text().splitlines()
        except FileNotFoundError:
            return []
        return [Launch(**json.loads(line)) for line in lines]

    def wait_for_launch(self, count=1, timeout=15):
        """The launches once there are at least COUNT of them."""
        return wait_until(lambda: len(self.launches()) >= count and self.launches(), timeout,
                          f"{count} default-handler launch(es)")

    def _install_handlers(self):
        applications = self.data / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        defaults = []
        for kind, (name, types, field) in HANDLERS.items():
            command = " ".join(_exec_quote(str(arg))
                               for arg in (sys.executable, RECORDER, self.launch_log, kind))
            (applications / name).write_text(
                "[Desktop Entry]\n"
                "Type=Application\n"
                f"Name=Recording {kind} handler\n"
                f"Exec={command} {field}\n"
                f"MimeType={';'.join(types)};\n"
                "NoDisplay=true\n")
            defaults += [f"{mime}={name}" for mime in types]
        listing = "\n".join(defaults)
        (self.config / "mimeapps.list").write_text(
            f"[Default Applications]\n{listing}\n\n[Added Associations]\n{listing}\n")


def _exec_quote(arg):
    """ARG as one argument of a desktop entry's Exec key."""
    for char in "\\\"`$":
        arg = arg.replace(char, "\\" + char)
    # The key's value is itself an escaped string: backslashes double again.
    return '"' + arg.replace("\\", "\\\\") + '"'
