#!/usr/bin/env python3
"""Checks the Linux install of a build and its Debian package (tools/ci/package.sh).

    check_package.py BUILD_DIR

1. `cmake --install` into a staging folder: the two programs, their
   web-process extension and transfer module, the desktop entry, the
   AppStream metadata and the icons at every size of icons/, all named after
   the application identifier; desktop-file-validate and appstreamcli
   validate accept them.
2. The package vurn-desktop_VERSION_ARCH.deb holds exactly those files, and
   its dependencies were read off the programs.
3. `apt-get install ./PACKAGE`; the installed program, started from /usr/bin
   under Xvfb and openbox, shows a window whose class is the desktop entry's
   StartupWMClass; the icon theme finds the icon; the file dialog helper
   beside it shows its dialog, with the same class.
4. `apt-get purge` leaves none of the package's files.
"""
import configparser
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness.display import Display  # noqa: E402
from harness.waiting import wait_until  # noqa: E402

PACKAGE = "vurn-desktop"
APT = ["apt-get", "-q", "-y", "-o", "DPkg::Lock::Timeout=600"]


def run(*args, **kwargs):
    return subprocess.run([str(a) for a in args], check=True, text=True, capture_output=True,
                          **kwargs).stdout


def root_command(args):
    return args if os.geteuid() == 0 else ["sudo", *args]


def cache_value(build, name):
    text = (build / "CMakeCache.txt").read_text()
    match = re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M)
    assert match, f"{name} not in {build}/CMakeCache.txt"
    return match.group(1)


def expected_files(identifier, extension_folder, transfer_module):
    # The web-process extension's folder and the transfer module are named
    # relative to the program's folder.
    extension = os.path.normpath(f"usr/bin/{extension_folder}/libvurn_bridge_extension.so")
    transfer = os.path.normpath(f"usr/bin/{transfer_module}")
    files = {"usr/bin/vurn-desktop", "usr/bin/vurn-file-dialog", extension, transfer,
             f"usr/share/applications/{identifier}.desktop",
             f"usr/share/metainfo/{identifier}.metainfo.xml"}
    for icon in (ROOT / "icons").glob("*.png"):
        size, scale = re.fullmatch(r"(\d+x\d+)(?:@(\d)x)?\.png", icon.name).groups()
        folder = size + (f"@{scale}" if scale else "")
        files.add(f"usr/share/icons/hicolor/{folder}/apps/{identifier}.png")
    return files


def desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return parser["Desktop Entry"]


def check_install_tree(build, identifier):
    stage = Path(tempfile.mkdtemp(prefix="vurn-install-"))
    run("cmake", "--install", build, "--prefix", "/usr", env={**os.environ, "DESTDIR": str(stage)})
    installed = {str(p.relative_to(stage)) for p in stage.rglob("*") if not p.is_dir()}
    expected = expected_files(identifier, cache_value(build, "VURN_WEB_EXTENSION_FOLDER"),
                              cache_value(build, "VURN_TRANSFER_MODULE_FILE"))
    assert installed == expected, \
        f"cmake --install put {sorted(installed)}, expected {sorted(expected)}"
    entry_path = stage / f"usr/share/applications/{identifier}.desktop"
    run("desktop-file-validate", entry_path)
    run("appstreamcli", "validate", "--no-net", "--strict",
        stage / f"usr/share/metainfo/{identifier}.metainfo.xml")
    entry = desktop_entry(entry_path)
    assert entry["Exec"].split()[0] == "vurn-desktop", entry["Exec"]
    assert entry["Icon"] == identifier and entry["StartupWMClass"] == identifier, dict(entry)
    print(f"package: cmake --install puts {len(installed)} files; desktop entry and metainfo valid")
    return installed


def check_package(deb, files):
    listed = {line.split()[-1].removeprefix("./") for line in run("dpkg-deb", "-c", deb).splitlines()
              if not line.startswith("d")}
    assert listed == files, f"the package holds {sorted(listed)}, expected {sorted(files)}"
    fields = dict(line.split(": ", 1) for line in
                  run("dpkg-deb", "-f", deb, "Package", "Version", "Architecture").splitlines())
    name, version, arch = deb.stem.split("_")
    assert fields == {"Package": name, "Version": version, "Architecture": arch}, fields
    depends = run("dpkg-deb", "-f", deb, "Depends")
    # libcurl4 and libzip4 are read off the transfer module.
    for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libsodium23", "libcurl4", "libzip4"):
        assert library in depends, f"Depends lacks {library}: {depends}"
    print(f"package: {deb.name}: {fields}; Depends: {depends.strip()}")


def x_class(display, window):
    out = display.run("xprop", "-id", str(window), "WM_CLASS")
    return re.findall(r'"([^"]*)"', out)


def windows_of(display, pid):
    out = display.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                      "--name", "", check=False)
    return [int(w) for w in out.split()]


def check_installed_program(identifier, log_dir):
    home = Path(tempfile.mkdtemp(prefix="vurn-home-"))
    env = {**os.environ, "HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
           "XDG_DATA_HOME": str(home / ".local/share"), "XDG_CACHE_HOME": str(home / ".cache")}
    display = Display.start(log_dir)
    try:
        env.update(display.env)
        program = subprocess.Popen(["/usr/bin/vurn-desktop"], env=env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            window = wait_until(lambda: next(iter(windows_of(display, program.pid)), None), 60,
                                "the installed program's window")
            assert x_class(display, window) == [identifier, identifier], x_class(display, window)
            print(f"package: /usr/bin/vurn-desktop shows its window, class {identifier}")
        finally:
            os.killpg(program.pid, 9)
            program.wait(10)

        icons = run("/usr/bin/python3", "-c",
                    "import gi; gi.require_version('Gtk', '3.0'); from gi.repository import Gtk\n"
                    "theme = Gtk.IconTheme.get_default()\n"
                    f"for size, scale in ((32, 1), (128, 1), (128, 2)):\n"
                    f"    info = theme.lookup_icon_for_scale('{identifier}', size, scale, 0)\n"
                    "    print(info.get_filename() if info else None)", env=env).split()
        assert all(i.startswith("/usr/share/icons/hicolor/") for i in icons), icons
        print(f"package: the icon theme finds {', '.join(icons)}")

        # The helper the program starts from its own folder: its dialog, with
        # the program's class.
        helper = subprocess.Popen(["/usr/bin/vurn-file-dialog", identifier], env=env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True)
        try:
            helper.stdin.write(b'{"kind":"save","all_files_when_unfiltered":true,'
                               b'"confirm_overwrite":true,"title":"Save File","filters":[]}\n'
                               b'show\n')
            helper.stdin.flush()
            dialog = wait_until(lambda: next(iter(windows_of(display, helper.pid)), None), 60,
                                "the file dialog helper's window")
            assert x_class(display, dialog) == [identifier, identifier], x_class(display, dialog)
            helper.stdin.close()  # the program has gone: the helper ends without an answer
            helper.wait(20)
            print("package: /usr/bin/vurn-file-dialog shows its dialog with the program's class")
        finally:
            if helper.poll() is None:
                os.killpg(helper.pid, 9)
                helper.wait(10)
    finally:
        display.stop()


def main():
    build = Path(sys.argv[1]).resolve()
    identifier = cache_value(build, "VURN_APP_IDENTIFIER")
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    arch = run("dpkg", "--print-architecture").strip()
    deb = build / f"{PACKAGE}_{version}_{arch}.deb"
    assert deb.is_file(), f"cpack made no {deb}"

    files = check_install_tree(build, identifier)
    check_package(deb, files)

    subprocess.run(root_command([*APT, "install", str(deb)]), check=True)
    try:
        owned = set(run("dpkg", "-L", PACKAGE).split())
        missing = [f for f in files if "/" + f not in owned or not Path("/" + f).exists()]
        assert not missing, f"not installed: {missing}"
        check_installed_program(identifier, Path(tempfile.mkdtemp(prefix="vurn-display-")))
    finally:
        subprocess.run(root_command([*APT, "purge", PACKAGE]), check=True)
    left = [f for f in files if Path("/" + f).exists()]
    assert not left, f"left after purge: {left}"
    status = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", PACKAGE],
                            capture_output=True, text=True).stdout
    assert not status.startswith("i") and not status.startswith("r"), status
    print(f"package: installed, started and purged; none of its {len(files)} files is left")


if __name__ == "__main__":
    main()
