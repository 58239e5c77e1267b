"""Fixtures of the end-to-end tests; tests/e2e/README.md describes them."""
from pathlib import Path

import pytest

from harness import builds
from harness.display import Display
from harness.program import Program
from harness.user import User
from harness.web import TestService


@pytest.fixture(scope="session")
def build():
    """The program built for the test service (harness.builds.test_variant)."""
    return builds.prepare(builds.test_variant())


@pytest.fixture(scope="session")
def display(tmp_path_factory):
    """Xvfb (1920x1080) with openbox, shared by all tests."""
    if Path("/.flatpak-info").exists():
        # Left behind by a web process sandbox that could not isolate its files.
        raise RuntimeError("/.flatpak-info exists: GTK then takes itself for sandboxed and "
                           "does not name its windows' process; remove the file")
    started = Display.start(tmp_path_factory.mktemp("display"))
    yield started
    started.stop()


@pytest.fixture(scope="session")
def _running_service(build):
    try:
        running = TestService(build).start()
    except OSError as error:
        raise RuntimeError(f"the test service cannot listen on port {build.port} ({error}); "
                           "set VURN_E2E_SERVICE_PORT to another port") from error
    yield running
    running.stop()


@pytest.fixture
def service(_running_service):
    """The test service, reset to its standard pages with an empty request log."""
    _running_service.reset()
    return _running_service


@pytest.fixture
def user(tmp_path):
    """A fresh user account (home, XDG folders, recording default handler)."""
    return User(tmp_path / "user")


@pytest.fixture
def launch(build, display, service, user, request, tmp_path):
    """launch(build=build, user=user, env=None) starts the program; all are ended after the test."""
    started = []

    def start(build=build, user=user, env=None):
        program = Program(build, display, user, env)
        started.append(program)
        return program

    yield start
    failed = getattr(request.node, "failed_call", False)
    if failed and started:
        shot = display.screenshot().save(tmp_path / "screen-at-failure.png")
        print(f"screen at failure: {shot}")
    for program in started:
        if failed:
            print(f"standard error of pid {program.pid}:\n{program.stderr}")
        program.stop()


@pytest.fixture
def app(launch):
    """The program, started, with its main window shown."""
    program = launch()
    program.wait_for_window()
    return program


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    report = (yield).get_result()
    if report.when == "call" and report.failed:
        item.failed_call = True
