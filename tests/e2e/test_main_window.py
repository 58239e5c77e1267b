"""The main window: one window on the dashboard, its sizes, and closing it."""
import pytest

from harness.builds import SERVICE_HOST
from harness.program import Window
from harness.screen import close_to
from harness.waiting import wait_until
from harness.web import DASHBOARD_HEADER, DASHBOARD_PATH

DEFAULT_SIZE = (1280, 860)
MINIMUM_SIZE = (760, 480)


def test_the_window_is_classed_after_the_application_identifier(app):
    # What the desktop entry's StartupWMClass names: the desktop matches the
    # window to the entry and its icon, whatever the executable is called.
    window = app.wait_for_window()
    out = window.display.run("xprop", "-id", str(window.id), "WM_CLASS")
    assert out.split("=", 1)[1].strip() == '"app.vurn.desktop", "app.vurn.desktop"'


def test_one_window_titled_vurn_at_the_default_size(app):
    window = app.wait_for_window()
    window.wait_for_size(DEFAULT_SIZE)
    assert [w.title for w in app.windows()] == ["Vurn"]
    assert window.wait_until_settled().size == DEFAULT_SIZE


def test_the_dashboard_is_requested_and_shown(app, service, build):
    request = service.wait_for_request(DASHBOARD_PATH, host=SERVICE_HOST)
    assert (request.method, request.scheme, request.port) == ("GET", "https", build.port)

    window = app.wait_for_window()
    # The sample dashboard's header band fills the top of the client area.
    wait_until(lambda: close_to(window.screenshot().pixel(10, 10), DASHBOARD_HEADER), 30,
               "the dashboard's header on screen")
    assert len(window.screenshot().colours()) > 20  # text and boxes, not a blank page


@pytest.mark.parametrize("asked, expected", [
    ((300, 200), MINIMUM_SIZE),
    ((759, 479), MINIMUM_SIZE),
    ((1000, 300), (1000, MINIMUM_SIZE[1])),
    ((500, 700), (MINIMUM_SIZE[0], 700)),
    (MINIMUM_SIZE, MINIMUM_SIZE),
    ((1700, 1000), (1700, 1000)),
])
def test_the_client_area_never_shrinks_below_the_minimum(app, asked, expected):
    window = app.wait_for_window()
    window.wait_for_size(DEFAULT_SIZE)
    window.resize(*asked)
    window.wait_for_size(expected)
    assert window.wait_until_settled().size == expected


@pytest.mark.parametrize("close", [Window.close, lambda window: window.key("alt+F4")],
                         ids=["close request", "alt+F4"])
def test_closing_the_window_ends_the_program_with_exit_code_0(app, close):
    close(app.wait_for_window())
    assert app.wait_exit() == 0
