"""Start-up: independent runs, and a build whose dashboard URL cannot be formed."""
import threading

from harness.web import no_content


def test_a_service_host_that_forms_no_url_stops_with_101(launch, bad_host_build):
    program = launch(build=bad_host_build)
    assert program.wait_exit(30) == 101
    # The updater reads its feed URL first, when it is registered, so the
    # failure is that of a facility that cannot initialise.
    assert "error while running application: invalid domain character" in program.stderr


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
