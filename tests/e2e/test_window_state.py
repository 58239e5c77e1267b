"""Window geometry that survives restarts: the file written at exit, and the
window reopening where, as large and in the state it was left."""
import json
import time

import pytest

from harness.display import Display
from harness.program import Program
from harness.waiting import wait_until

IDENTIFIER = "app.vurn.desktop"
DEFAULT_SIZE = (1280, 860)
KEYS = ("width", "height", "x", "y", "prev_x", "prev_y",
        "maximized", "visible", "decorated", "fullscreen")


def state_file(user):
    return user.config / IDENTIFIER / ".window-state.json"


def file_text(records):
    """The file's exact layout, written out independently of the program."""
    def value(v):
        return ("true" if v else "false") if isinstance(v, bool) else str(v)

    blocks = []
    for label, record in records.items():
        lines = [f'    "{key}": {value(record[key])}' for key in KEYS]
        blocks.append(f'  "{label}": {{\n' + ",\n".join(lines) + "\n  }")
    return "{\n" + ",\n".join(blocks) + "\n}"


def record(width, height, x, y, prev_x=0, prev_y=0, maximized=False, visible=True,
           decorated=True, fullscreen=False):
    return dict(width=width, height=height, x=x, y=y, prev_x=prev_x, prev_y=prev_y,
                maximized=maximized, visible=visible, decorated=decorated, fullscreen=fullscreen)


def save(user, main_record):
    state_file(user).parent.mkdir(parents=True, exist_ok=True)
    state_file(user).write_text(file_text({"main": main_record}))


def outer(window):
    """The frame's top-left corner on the screen."""
    rect = window.geometry()
    left, _, top, _ = window.frame_extents()
    return (rect.x - left, rect.y - top)


def move_to(window, position):
    window.move(*position)
    wait_until(lambda: outer(window) == position, 10, f"{window} at {position}")


def settled(window):
    window.wait_until_settled()
    return window


def test_the_file_is_written_at_exit_with_the_last_geometry(app, user):
    window = settled(app.wait_for_window())
    placed = outer(window)
    window.resize(1000, 700)
    window.wait_for_size((1000, 700))
    move_to(window, (150, 120))
    settled(window)
    assert not state_file(user).exists(), "nothing is written before the program ends"

    assert app.close() == 0
    assert state_file(user).read_text() == file_text(
        {"main": record(1000, 700, 150, 120, *placed)})


def test_the_window_reopens_at_the_saved_size_and_place(launch, user):
    save(user, record(1000, 700, 150, 120))
    window = settled(launch().wait_for_window())
    assert window.size == (1000, 700)
    assert outer(window) == (150, 120)


def test_a_maximized_window_reopens_maximized_and_keeps_its_normal_size(launch, user):
    program = launch()
    window = settled(program.wait_for_window())
    window.resize(1000, 700)
    window.wait_for_size((1000, 700))
    move_to(window, (150, 120))
    settled(window).maximize()
    wait_until(lambda: "maximized_horz" in window.states(), 10, "the window maximized")
    settled(window)
    assert program.close() == 0
    saved = json.loads(state_file(user).read_text())["main"]
    assert (saved["maximized"], saved["width"], saved["height"]) == (True, 1000, 700)
    assert (saved["prev_x"], saved["prev_y"]) == (150, 120)

    window = settled(launch().wait_for_window())
    assert {"maximized_vert", "maximized_horz"} <= window.states()
    window.set_state(remove=("maximized_vert", "maximized_horz"))
    window.wait_for_size((1000, 700))
    assert outer(settled(window)) == (150, 120)


def test_a_full_screen_window_reopens_full_screen(launch, user):
    save(user, record(1000, 700, 150, 120, fullscreen=True))
    window = settled(launch().wait_for_window())
    assert "fullscreen" in window.states()


@pytest.fixture
def small_display(tmp_path):
    started = Display.start(tmp_path / "small-display", size=(1024, 768))
    yield started
    started.stop()


def test_a_position_on_a_monitor_that_is_gone_restores_the_size_only(build, service, user,
                                                                      small_display):
    # Saved on the right half of a wider screen: no corner is on this one.
    save(user, record(900, 600, 1100, 100))
    program = Program(build, small_display, user)
    try:
        window = settled(program.wait_for_window())
        assert window.size == (900, 600)
        x, y = outer(window)
        assert 0 <= x and x + 900 <= 1024, "placed by the window manager, on screen"
    finally:
        program.stop()


@pytest.mark.parametrize("text", [
    "",
    '{"main": {"width": 1000',
    file_text({"main": record(1000, 700, 150, 120)}).replace('    "prev_y": 0,\n', ""),
], ids=["empty", "corrupt", "key missing"])
def test_an_unusable_file_does_not_stop_the_start_and_is_replaced_at_exit(launch, user, text):
    state_file(user).parent.mkdir(parents=True)
    state_file(user).write_text(text)
    program = launch()
    window = settled(program.wait_for_window())
    assert window.size == DEFAULT_SIZE
    assert program.close() == 0
    saved = json.loads(state_file(user).read_text())["main"]
    assert tuple(saved) == KEYS
    assert (saved["width"], saved["height"]) == DEFAULT_SIZE


@pytest.fixture(params=["openbox", "metacity"])
def wm_display(request, tmp_path):
    """A display of its own under each window manager: they group and order the
    events of one change differently."""
    started = Display.start(tmp_path / f"{request.param}-display", wm=request.param)
    yield started
    started.stop()


def run_on(display, build, user):
    return Program(build, display, user)


def maximize_and_close(program, window):
    window.maximize()
    wait_until(lambda: "maximized_horz" in window.states(), 10, "the window maximized")
    settled(window)
    assert program.close() == 0


def saved_main(user):
    return json.loads(state_file(user).read_text())["main"]


def test_a_maximized_state_announced_after_its_configure_keeps_the_normal_size(
        build, service, user, wm_display):
    # Some window managers send the maximized size and the maximized state in
    # separate batches of events; played here on any window manager.
    program = run_on(wm_display, build, user)
    try:
        window = settled(program.wait_for_window())
        window.resize(1000, 700)
        window.wait_for_size((1000, 700))
        move_to(window, (150, 120))
        settled(window)
        # The maximized size first, the state a moment later.
        window.resize(1600, 1000)
        maximize_and_close(program, window)
    finally:
        program.stop()
    saved = saved_main(user)
    assert (saved["maximized"], saved["width"], saved["height"]) == (True, 1000, 700)


def appears_and_moves(display, program, position):
    """The program's window, moved to POSITION as soon as it is on screen: while
    the window manager may still be placing it."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        found = display.run("xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                            "--name", "^Vurn$", check=False).split()
        if found:
            display.run("xdotool", "windowmove", found[0], *map(str, position))
            return program.wait_for_window()
        if not program.running:
            break
    raise TimeoutError("the window did not appear")


def test_a_move_right_after_the_window_appears_is_recorded(build, service, user, wm_display):
    save(user, record(1000, 700, 150, 120, prev_x=40, prev_y=30))
    program = run_on(wm_display, build, user)
    try:
        window = appears_and_moves(wm_display, program, (300, 200))
        wait_until(lambda: outer(window) == (300, 200), 10, f"{window} at (300, 200)")
        maximize_and_close(program, settled(window))
    finally:
        program.stop()
    saved = saved_main(user)
    assert (saved["maximized"], saved["width"], saved["height"]) == (True, 1000, 700)
    assert (saved["prev_x"], saved["prev_y"]) == (300, 200)
