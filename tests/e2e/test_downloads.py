"""Downloads started by the page: through the save dialog, only from the
service, and nothing written without the user choosing the place."""
import json
import os
import threading
import time

import pytest

from harness.builds import OTHER_HOST, SERVICE_HOST
from harness.waiting import wait_until
from harness.web import DASHBOARD_PATH, Response, script_page
from test_page_commands import SAVE_TITLE, dialog_of, focus

DATA = os.urandom(3 << 20) + b"\r\n\x00end"


def attachment(name, data=DATA):
    return Response(200, data, {"Content-Type": "application/octet-stream",
                                "Content-Disposition": f'attachment; filename="{name}"',
                                "Cache-Control": "no-store"})


def trickle(name, stop, declared=64 << 20, piece=64 << 10, pause=0.2, limit=60):
    """An attachment that declares DECLARED bytes and sends PIECE bytes every
    PAUSE seconds until the event STOP is set (or LIMIT seconds), then ends the
    connection: a download that runs until cancelled or breaks off on cue."""
    def pieces():
        deadline = time.monotonic() + limit
        yield os.urandom(piece)
        while not stop.wait(pause) and time.monotonic() < deadline:
            yield os.urandom(piece)

    def answer(_):
        response = attachment(name, b"")
        response.body = pieces()
        response.headers["Content-Length"] = str(declared)
        return response
    return answer


def start_and_accept(launch, service, display, answer, name):
    """The program downloading ANSWER to NAME in the home, the dialog accepted;
    returns the program and its main window once the partial file is there."""
    service.route("/files/" + name, answer)
    service.route_dashboard(script_page(f"setTimeout(() => {{ location.href = '/files/{name}'; }}, 300);"))
    program = launch()
    dialog = dialog_of(program, SAVE_TITLE)
    focus(display, dialog)
    time.sleep(0.5)
    display.key("Return")
    return program, program.wait_for_window()


def wait_for_partial(folder, name):
    """Waits until the private file beside FOLDER/NAME has received bytes."""
    def filled():
        return sum((folder / f).stat().st_size for f in files_under(folder)
                   if f.startswith(f".{name}.")) > 0
    wait_until(filled, 20, f"the partial file of {name} to fill")
    assert not (folder / name).exists()


def bar_text(window):
    return " ".join(window.screenshot().text()).lower()


def files_under(folder):
    """The files under FOLDER, hidden ones included, but not the program's
    own folders (.config, .local, .cache) when FOLDER is the home."""
    own = {".config", ".local", ".cache"}
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*")
                  if p.is_file() and p.relative_to(folder).parts[0] not in own)


# The server's file name, and the link's own for a file made in the page.
STARTS = {
    "server": ("location.href = '/files/report';", "report.bin"),
    "link": ("const link = document.createElement('a');"
             "link.href = URL.createObjectURL(new Blob(['made in the page\\n']));"
             "link.download = 'notes.txt'; document.body.append(link); link.click();",
             "notes.txt"),
}


@pytest.mark.parametrize("start", STARTS)
def test_a_download_asks_where_to_save_and_writes_the_bytes(launch, service, display, user,
                                                           start):
    script, name = STARTS[start]
    service.route("/files/report", attachment("report.bin"))
    service.route_dashboard(script_page(f"setTimeout(() => {{ {script} }}, 300);"))
    program = launch()
    dialog = dialog_of(program, SAVE_TITLE)
    assert files_under(user.home) == []  # nothing before the answer
    # The dialog opens in the home folder with the suggested name: accepted as it is.
    focus(display, dialog)
    time.sleep(0.5)
    display.key("Return")
    expected = DATA if start == "server" else b"made in the page\n"
    wait_until(lambda: files_under(user.home) == [name], 20, "the download in place")
    wait_until(lambda: (user.home / name).read_bytes() == expected, 20, "all of it")
    # The window's download bar says so.
    main = program.wait_for_window()
    wait_until(lambda: "downloaded" in " ".join(main.screenshot().text()).lower(), 15,
               "the download bar's word")


def test_cancelling_the_dialog_leaves_no_file(launch, service, display, user):
    service.route("/files/report", attachment("report.bin"))
    service.route_dashboard(script_page("setTimeout(() => { location.href = '/files/report'; }, 300);"))
    program = launch()
    dialog = dialog_of(program, SAVE_TITLE)
    dialog.key("Escape")
    wait_until(lambda: all(w.title != SAVE_TITLE for w in program.windows()), 10,
               "the dialog to close")
    time.sleep(1)
    assert files_under(user.home) == []


def test_a_download_from_another_host_is_refused(launch, service, user):
    # A plain-HTTP page of the service (allowed in the window) with a frame
    # from another host over plain HTTP, which needs no certificate.
    frame = f"http://{OTHER_HOST}:{service.port('http')}/files/report"
    service.route("/files/report", attachment("report.bin"), host=OTHER_HOST)
    service.route("/plain", script_page(
        f"document.body.insertAdjacentHTML('beforeend', '<iframe src={json.dumps(frame)}></iframe>');"),
        host=SERVICE_HOST)
    service.route_dashboard(Response(302, b"", {"Location": service.plain_url}))
    program = launch()
    program.wait_for_window()
    service.wait_for_request("/files/report", host=OTHER_HOST)
    time.sleep(2)
    assert all(w.title != SAVE_TITLE for w in program.windows())
    assert files_under(user.home) == []


def test_cancel_on_the_bar_stops_a_running_download_and_leaves_no_file(launch, service, display,
                                                                        user):
    stop = threading.Event()
    try:
        program, main = start_and_accept(launch, service, display, trickle("big.bin", stop),
                                         "big.bin")
        wait_for_partial(user.home, "big.bin")

        def cancel_button():
            # The bar's corner alone, then the whole window: read with the
            # rest of the window, OCR sometimes drops the button's word.
            shot = main.screenshot()
            top = shot.height - 120
            for upper, picture in ((top, shot.crop(0, top, shot.width // 2, 120)), (0, shot)):
                for word, x, y in picture.words():
                    if word == "Cancel":
                        return x, upper + y
            return None
        main.click(*wait_until(cancel_button, 20, "the bar's Cancel"))
        wait_until(lambda: files_under(user.home) == [], 20, "the partial file to go")
        wait_until(lambda: "cancelled" in bar_text(main), 15, "the bar to say cancelled")
        time.sleep(1)
        assert files_under(user.home) == []
    finally:
        stop.set()


def test_a_download_broken_off_leaves_no_file_and_says_it_failed(launch, service, display, user):
    broken = threading.Event()
    try:
        program, main = start_and_accept(launch, service, display, trickle("cut.bin", broken),
                                         "cut.bin")
        wait_for_partial(user.home, "cut.bin")
        broken.set()  # the service ends the connection well short of its length
        wait_until(lambda: "failed" in bar_text(main), 20, "the bar to say failed")
        assert files_under(user.home) == []
        time.sleep(1)
        assert files_under(user.home) == []
    finally:
        broken.set()


def test_a_download_broken_off_while_the_dialog_is_open_leaves_no_file(launch, service, display,
                                                                       user):
    broken = threading.Event()
    broken.set()  # one piece, then the end of the connection
    service.route("/files/cut.bin", trickle("cut.bin", broken))
    service.route_dashboard(script_page("setTimeout(() => { location.href = '/files/cut.bin'; }, 300);"))
    program = launch()
    dialog = dialog_of(program, SAVE_TITLE)
    service.wait_for_request("/files/cut.bin")
    time.sleep(2)  # the connection ends while the dialog is still open
    focus(display, dialog)
    time.sleep(0.5)
    display.key("Return")
    main = program.wait_for_window()
    wait_until(lambda: "failed" in bar_text(main), 20, "the bar to say failed")
    time.sleep(1)
    assert files_under(user.home) == []
