"""The update offered at start-up: what the feed answers, the update dialog,
the download, and the hand-off to the installer, seen from outside.

The test build trusts a key made for it (harness.builds); packages are signed
with that key unless a test wants them refused.
"""
import re
import threading
import time

import pytest

from harness.web import FEED_PATH, hang_up, no_content, not_found, page, update_offer

DIALOG_TITLE = "Update available"
MESSAGE = "Vurn 0.2.7 is available (you're on 0.2.6). Restart now to update?"
PACKAGE = b"MZ" + bytes(range(256)) * 64 + b"Vurn 0.2.7 installer"
# How long the program gets to do what it must not do.
QUIET_SECONDS = 2


def holds_for(condition, seconds, what):
    """Fails as soon as CONDITION stops holding within SECONDS."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        assert condition(), what
        time.sleep(0.1)


def titles(program):
    return sorted(w.title for w in program.windows())


def package_requests(service):
    return service.requests(update_offer.PACKAGE_PATH)


def started_with_an_offer(launch, service, build, **offer):
    """The program, started while the feed offers 0.2.7: (program, main window, update dialog)."""
    service.offer_update(build, offer.pop("package", PACKAGE), **offer)
    program = launch()
    main = program.wait_for_window()
    return program, main, program.wait_for_window(DIALOG_TITLE)


def buttons(dialog):
    """Where the dialog's two buttons are, left to right: [(label, (x, y))], read off the screen."""
    width, height = dialog.size
    shot = dialog.screenshot()
    top, inset = height // 2, 6  # inside the buttons' borders
    halves = [(0, width // 2), (width // 2, width - width // 2)]
    return [(" ".join(shot.crop(x + inset, top, w - 2 * inset, height - top - inset).text()),
             (x + w // 2, (top + height) // 2))
            for x, w in halves]


@pytest.mark.parametrize("feed", [
    lambda service, build: service.set_feed(no_content()),
    lambda service, build: service.set_feed(not_found()),
    lambda service, build: service.set_feed(hang_up()),
    lambda service, build: service.offer_update(build, PACKAGE, version="0.2.6"),
], ids=["204", "404", "unreachable", "same version"])
def test_without_an_update_there_is_no_dialog_and_no_output(launch, service, build, feed):
    feed(service, build)
    program = launch()
    program.wait_for_window()
    service.wait_for_request(FEED_PATH)
    holds_for(lambda: titles(program) == ["Vurn"] and program.stderr == "", QUIET_SECONDS,
              "only the main window, and nothing on standard error")
    assert program.running
    assert not package_requests(service)


def test_an_offered_update_is_asked_about_in_a_dialog_of_its_own(launch, service, build):
    program, main, dialog = started_with_an_offer(launch, service, build)
    assert dialog.id != main.id
    assert titles(program) == [DIALOG_TITLE, "Vurn"]
    assert dialog.types() == {"dialog"}
    width, height = dialog.size
    assert dialog.screenshot().crop(0, 0, width, height // 2).text() == [MESSAGE]
    assert [label for label, _ in buttons(dialog)] == ["Restart & Update", "Later"]
    # Nothing is fetched before the user has answered.
    assert not package_requests(service)


@pytest.mark.parametrize("answer", ["click Later", "Escape"])
def test_later_and_escape_leave_the_update_alone(launch, service, build, answer):
    program, main, dialog = started_with_an_offer(launch, service, build)
    if answer == "Escape":
        dialog.key("Escape")
    else:
        (label, (x, y)), = [b for b in buttons(dialog) if b[0] == "Later"]
        dialog.click(x, y)
    program.wait_for_window()
    holds_for(lambda: titles(program) == ["Vurn"], QUIET_SECONDS, "the dialog stays closed")
    assert not package_requests(service)
    assert program.running
    assert program.stderr == ""


def test_enter_accepts_and_a_tampered_package_is_refused(launch, service, build, user):
    tampered = bytearray(PACKAGE)
    tampered[100] ^= 0x01
    program, main, dialog = started_with_an_offer(
        launch, service, build, package_answer=page(bytes(tampered), "application/octet-stream"))
    # Restart & Update is the default button.
    dialog.key("Return")
    program.wait_for_stderr("update install failed: The signature verification failed\n")
    assert program.stderr == "update install failed: The signature verification failed\n"
    assert len(package_requests(service)) == 1
    holds_for(lambda: program.running and titles(program) == ["Vurn"], QUIET_SECONDS,
              "the program runs on with its main window")
    assert not user.launches()
    assert not list(user.tmp.glob("Vurn-*"))


def test_an_accepted_update_hands_over_to_the_installer_and_exits_with_0(
        launch, service, build, user):
    program, main, dialog = started_with_an_offer(launch, service, build)
    dialog.key("Return")

    launch_seen, = user.wait_for_launch()
    assert launch_seen.kind == "file"
    installer, *parameters = launch_seen.args
    assert " ".join(parameters) == "/P /R /UPDATE /ARGS"
    assert program.wait_exit() == 0

    folders = list(user.tmp.iterdir())
    assert len(folders) == 1
    assert re.fullmatch(r"Vurn-0\.2\.7-updater-[A-Za-z0-9]{6}", folders[0].name)
    assert installer == str(folders[0] / "Vurn-0.2.7-installer.exe")
    assert [p.name for p in folders[0].iterdir()] == ["Vurn-0.2.7-installer.exe"]
    assert (folders[0] / "Vurn-0.2.7-installer.exe").read_bytes() == PACKAGE
    assert program.stderr == ""
    # The hand-off skips the orderly end, and with it the geometry file.
    assert not (user.config / "app.vurn.desktop" / ".window-state.json").exists()


def test_closing_the_window_while_the_package_downloads_exits_with_0(launch, service, build):
    release = threading.Event()

    def held_package(_):
        release.wait(60)
        return page(PACKAGE, "application/octet-stream")

    try:
        program, main, dialog = started_with_an_offer(launch, service, build,
                                                      package_answer=held_package)
        dialog.key("Return")
        service.wait_for_request(update_offer.PACKAGE_PATH)
        assert program.close() == 0
        assert program.stderr == ""
    finally:
        release.set()
