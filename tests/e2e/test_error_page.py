"""When the dashboard cannot be shown: the program's own error page, which
brings the dashboard back by itself, and recovery from a lost web process."""
import os
import signal
import time
from pathlib import Path

from harness.program import descendants
from harness.screen import close_to
from harness.waiting import wait_until
from harness.web import COLOURS, DASHBOARD_HEADER, DASHBOARD_PATH, coloured_page, hang_up

SERVICE_DOWN = "cannot reach"
CRASHED = "stopped working"


def shows(window, words):
    return words in " ".join(window.screenshot().text()).lower()


def shows_colour(window, name):
    return close_to(window.screenshot().pixel(200, 300), COLOURS[name])


def button_of(window):
    """The middle of the error page's button: the header's colour below the header."""
    shot = window.screenshot()
    points = [(x, y) for y in range(80, shot.height, 3) for x in range(0, shot.width, 6)
              if close_to(shot.pixel(x, y), DASHBOARD_HEADER, 4)]
    assert points, "no button on the error page"
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def web_processes(program):
    found = []
    for pid in descendants(program.pid):
        try:
            if Path(f"/proc/{pid}/comm").read_text().startswith("WebKitWebProces"):
                found.append(pid)
        except OSError:
            pass
    return found


def kill_web_processes(program):
    """Kills the web processes once none has been started for a while: the
    engine aborts when one dies while it is still starting it."""
    seen = []

    def settled():
        seen.append(set(web_processes(program)))
        return len(seen) > 20 and seen[-1] and all(s == seen[-1] for s in seen[-20:])
    wait_until(settled, 20, "the web processes to settle")
    for pid in seen[-1]:
        os.kill(pid, signal.SIGKILL)


def test_a_service_down_at_start_comes_back_without_the_user(launch, service):
    service.route_dashboard(coloured_page("subdomain"))
    service.stop()
    try:
        window = launch().wait_for_window()
        wait_until(lambda: shows(window, SERVICE_DOWN), 30, "the error page")
        assert shows(window, "vurn.localhost")
    finally:
        service.start()
    service.wait_for_request(DASHBOARD_PATH, timeout=30)
    wait_until(lambda: shows_colour(window, "subdomain"), 20, "the dashboard")


def test_retry_loads_the_failed_address_again(launch, service):
    service.route_dashboard(hang_up())
    window = launch().wait_for_window()
    wait_until(lambda: shows(window, SERVICE_DOWN), 30, "the error page")
    service.route_dashboard(coloured_page("subdomain"))
    x, y = button_of(window)
    window.click(x, y)
    wait_until(lambda: shows_colour(window, "subdomain"), 10, "the dashboard")


def test_the_error_page_is_granted_no_command(launch, service, user, display):
    # A Ctrl-click on a link is the link-click handler's call to open_url,
    # which the dashboard itself may make.
    service.route_dashboard(hang_up())
    window = launch().wait_for_window()
    wait_until(lambda: shows(window, SERVICE_DOWN), 30, "the error page")
    x, y = button_of(window)
    window.activate()
    display.run("xdotool", "mousemove", "--window", str(window.id), str(x), str(y),
                "keydown", "ctrl", "click", "1", "keyup", "ctrl")
    time.sleep(1.5)
    assert user.launches() == []


def test_a_lost_web_process_is_restarted_on_the_dashboard(launch, service):
    service.route_dashboard(coloured_page("subdomain"))
    program = launch()
    window = program.wait_for_window()
    wait_until(lambda: shows_colour(window, "subdomain"), 20, "the dashboard")
    service.clear_requests()
    kill_web_processes(program)
    service.wait_for_request(DASHBOARD_PATH, timeout=20)
    wait_until(lambda: shows_colour(window, "subdomain"), 20, "the dashboard again")
    assert program.running


def test_a_web_process_lost_twice_in_a_row_shows_reload(launch, service):
    service.route_dashboard(coloured_page("subdomain"))
    program = launch()
    window = program.wait_for_window()
    wait_until(lambda: shows_colour(window, "subdomain"), 20, "the dashboard")
    kill_web_processes(program)
    # Restarted once; killed again before it has started for good, the
    # engine itself gives up on the program.
    wait_until(lambda: shows_colour(window, "subdomain"), 20, "the dashboard again")
    kill_web_processes(program)
    wait_until(lambda: shows(window, CRASHED), 20, "the page saying so")
    service.clear_requests()
    x, y = button_of(window)
    window.click(x, y)
    service.wait_for_request(DASHBOARD_PATH, timeout=20)
    wait_until(lambda: shows_colour(window, "subdomain"), 20, "the dashboard again")
