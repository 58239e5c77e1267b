"""Start-up: independent runs, and a build whose dashboard URL cannot be formed."""
import threading

from harness.builds import SERVICE_HOST
from harness.web import FEED_PATH, no_content


def test_a_service_host_that_forms_no_url_stops_with_101(launch, bad_host_build):
    program = launch(build=bad_host_build)
    assert program.wait_exit(30) == 101
    assert "APP_URL is a valid URL" in program.stderr


def test_two_runs_are_two_independent_windows(launch):
    first, second = launch(), launch()
    first_window, second_window = first.wait_for_window(), second.wait_for_window()
    assert first_window.id != second_window.id

    assert first.close() == 0
    assert second.running
    assert second.close() == 0


def test_closing_while_the_update_check_waits_still_exits_with_0(launch, service):
    release = threading.Event()
    service.set_feed(lambda _: release.wait(60) and no_content())
    try:
        program = launch()
        program.wait_for_window()
        assert program.close() == 0
    finally:
        release.set()
