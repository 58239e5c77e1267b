"""Start-up: independent runs, and a service host that forms no URL."""
import threading

from harness import builds
from harness.web import no_content


def test_a_service_host_that_is_no_host_is_refused_when_the_build_is_configured():
    """The program's own host parser checks the setting, so no such program is ever built."""
    configured = builds.configure(builds.bad_host_variant())
    assert configured.returncode != 0
    assert ('VURN_SERVICE_HOST "bad host" is not a valid host: invalid domain character'
            in configured.stderr), configured.stderr


def test_two_runs_are_two_independent_windows(launch):
    first, second = launch(), launch()
    first_window, second_window = first.wait_for_window(), second.wait_for_window()
    assert first_window.id != second_window.id

    assert first.close() == 0
    assert second.running
    assert second.close() == 0


def test_closing_while_the_update_check_waits_still_exits_with_0(launch, service):
    """The feed answers only once the test is over: any update check is still waiting."""
    release = threading.Event()

    def held_feed(_):
        release.wait(60)
        return no_content()

    service.set_feed(held_feed)
    try:
        program = launch()
        program.wait_for_window()
        assert program.close() == 0
    finally:
        release.set()
