"""The web view around the dashboard: no developer tools, no zoom, a profile
that keeps cookies between runs, media that play by themselves, the user's
language, and no drops from other programs."""
import io
import math
import os
import shutil
import struct
import subprocess
import sys
import time
from pathlib import Path

from harness.waiting import wait_until
from harness.builds import SERVICE_HOST
from harness.web import DASHBOARD_PATH, Response, script_page

IDENTIFIER = "app.vurn.desktop"
DRAG_SOURCE = Path(__file__).resolve().parent / "drag_source.py"


def test_developer_tools_do_not_open(launch, service):
    service.route(DASHBOARD_PATH, script_page(
        "addEventListener('keydown', e => { if (e.key === 'z') report('keys seen'); });"
        "report('listening');"), host=SERVICE_HOST)
    program = launch()
    window = program.wait_for_window()
    # Keys sent before the page listens would be lost, not refused.
    assert service.wait_for_report() == "listening"
    window.key("F12")
    window.key("ctrl+shift+i")
    window.key("z")
    wait_until(lambda: len(service.reports()) == 2, 10, "the page's second report")
    assert service.reports()[1] == "keys seen"
    time.sleep(0.5)  # an inspector would open asynchronously
    assert [w.title for w in program.windows()] == ["Vurn"]


def test_keys_and_the_wheel_do_not_zoom(launch, service, display):
    service.route(DASHBOARD_PATH, script_page(
        "const scale = () => ({width: innerWidth, ratio: devicePixelRatio,"
        "                      pinch: visualViewport.scale});"
        "report(scale());"
        "addEventListener('keydown', e => {"
        "  if (e.key === 'z') setTimeout(() => report(scale()), 300); });"), host=SERVICE_HOST)
    window = launch().wait_for_window()
    before = service.wait_for_report()
    window.key("ctrl+plus", "ctrl+plus", "ctrl+equal", "ctrl+minus", "ctrl+0")
    display.run("xdotool", "mousemove", "--window", str(window.id), "300", "300",
                "keydown", "ctrl", "click", "4", "click", "4", "click", "5", "keyup", "ctrl")
    window.key("z")
    wait_until(lambda: len(service.reports()) == 2, 10, "the page's second report")
    assert service.reports()[1] == before


def test_cookies_and_storage_survive_a_restart_until_the_local_data_is_deleted(launch, service,
                                                                             user):
    service.route(DASHBOARD_PATH, script_page(
        "report({cookie: document.cookie, stored: localStorage.getItem('kept')});"
        "document.cookie = 'kept=yes; max-age=31536000; path=/';"
        "localStorage.setItem('kept', 'yes');"), host=SERVICE_HOST)

    def run(resize=None):
        program = launch()
        window = program.wait_for_window()
        count = len(service.reports())
        wait_until(lambda: len(service.reports()) > count, 30, "the page's report")
        if resize:
            window.resize(*resize)
            window.wait_for_size(resize)
            window.wait_until_settled()
        size = window.size
        assert program.close() == 0
        return service.reports()[-1], size

    assert run(resize=(1000, 700))[0] == {"cookie": "", "stored": None}
    assert run()[0] == {"cookie": "kept=yes", "stored": "yes"}
    assert (user.data / IDENTIFIER / "webview").is_dir()

    shutil.rmtree(user.data / IDENTIFIER)
    report, size = run()
    assert report == {"cookie": "", "stored": None}
    assert size == (1000, 700), "the geometry is not part of the local data"


def tone_wav(seconds=5, rate=8000):
    samples = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
                       for i in range(seconds * rate))
    out = io.BytesIO()
    out.write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt ")
    out.write(struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
    out.write(b"data" + struct.pack("<I", len(samples)) + samples)
    return out.getvalue()


def test_a_video_with_sound_plays_by_itself(launch, service):
    service.route("/tone.wav", Response(200, tone_wav(), {"Content-Type": "audio/wav"}))
    service.route(DASHBOARD_PATH, script_page(
        "const video = document.createElement('video');"
        "video.autoplay = true; video.src = '/tone.wav';"
        "video.addEventListener('playing', () => report('playing'));"
        "setTimeout(() => report(video.paused ? 'paused' : 'playing'), 5000);"
        "document.body.append(video);"), host=SERVICE_HOST)
    launch().wait_for_window()
    assert service.wait_for_report() == "playing"


def test_the_web_view_speaks_the_users_language(launch, service):
    service.route(DASHBOARD_PATH, script_page("report(navigator.language);"), host=SERVICE_HOST)
    launch(env={"LANGUAGE": "de_CH:fr"}).wait_for_window()
    assert service.wait_for_report() == "de-CH"
    dashboard = service.requests(DASHBOARD_PATH)[0]
    assert dashboard.headers["accept-language"].startswith("de-CH")


DROP_PAGE = (
    "document.body.style.margin = '0';"
    "document.body.innerHTML = '<div id=zone style=\"height:400px;background:#dde\"></div>'"
    "  + '<div id=item draggable=true style=\"height:60px;width:200px;background:#c88\"></div>';"
    "addEventListener('dragstart', e => e.dataTransfer.setData('text/plain', 'from the page'));"
    "addEventListener('dragenter', e => report({event: 'dragenter'}));"
    "addEventListener('dragover', e => e.preventDefault());"
    "addEventListener('drop', e => { e.preventDefault();"
    "  report({event: 'drop', types: [...e.dataTransfer.types],"
    "          text: e.dataTransfer.getData('text/plain')}); });")


def drag(display, start, end):
    """Presses the first button at START (screen), moves in steps to END, releases."""
    display.run("xdotool", "mousemove", *map(str, start), "mousedown", "1")
    for step in range(1, 11):
        x = start[0] + (end[0] - start[0]) * step // 10
        y = start[1] + (end[1] - start[1]) * step // 10
        display.run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.1)
    display.run("xdotool", "mousemove", str(end[0] + 3), str(end[1] + 3))
    time.sleep(0.3)
    display.run("xdotool", "mouseup", "1")


def drag_from_another_program(display, end):
    """Drags the drag source's file onto END (screen); how the drag ended for the source."""
    source = subprocess.Popen([sys.executable, str(DRAG_SOURCE)],
                              env={**os.environ, **display.env}, stdout=subprocess.PIPE,
                              text=True)
    try:
        wait_until(lambda: display.run("xdotool", "search", "--onlyvisible", "--name",
                                       "^drag source$", check=False).strip(), 10,
                   "the drag source's window")
        drag(display, (60, 60), end)
        return source.stdout.readline().split()
    finally:
        source.kill()
        source.wait()


def test_drops_from_other_programs_never_reach_the_page(launch, service, display):
    service.route(DASHBOARD_PATH, script_page(DROP_PAGE), host=SERVICE_HOST)
    window = launch().wait_for_window()
    window.move(400, 200)
    area = window.wait_until_settled()
    zone, item = (area.x + 300, area.y + 200), (area.x + 100, area.y + 430)

    assert drag_from_another_program(display, zone) == ["drag-failed", "no-target"]
    # Dragging within the page still works...
    drag(display, item, zone)
    wait_until(lambda: any(r["event"] == "drop" for r in service.reports()), 10,
               "the drop within the page")
    # ...and afterwards the page again refuses what comes from outside.
    assert drag_from_another_program(display, zone) == ["drag-failed", "no-target"]
    drops = [r for r in service.reports() if r["event"] == "drop"]
    assert drops == [{"event": "drop", "types": ["text/plain"], "text": "from the page"}]
