"""The page's permission requests: a prompt for notifications from the
service's own pages, remembered, with notifications delivered to the desktop's
notification service; camera, microphone and location, and notifications for
other pages, denied without a prompt."""
import json
import os
import signal
import subprocess
import sys
from pathlib import Path

import pytest

from harness.waiting import wait_until
from harness.web import DASHBOARD_PATH, script_page

PROMPT = "Notifications"
HERE = Path(__file__).resolve().parent

# The engine asks only for a request made in answer to the user (a click).
ASK_ON_CLICK = """
  addEventListener('click', () => Notification.requestPermission().then(answer => {
    report(answer);
    if (answer === 'granted') {
      const shown = new Notification('Build finished', {body: 'vurn-42 is ready'});
      shown.onclick = () => report('clicked');
    }
  }));"""


class SessionBus:
    """A session bus of its own with a stand-in notification service on it."""

    def __init__(self, folder):
        self.log = folder / "notifications.jsonl"
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.address = self.daemon.stdout.readline().strip()
        self.service = subprocess.Popen(
            [sys.executable, str(HERE / "harness" / "fake_notifications.py"), str(self.log)],
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.service.stdout.readline().strip() == "ready"

    def env(self):
        # The web process sandbox would reach the bus through a proxy that,
        # on this machine, leaves /.flatpak-info behind (tests/e2e/README.md):
        # the notifications are the program's, not the web process's.
        return {"DBUS_SESSION_BUS_ADDRESS": self.address,
                "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}

    def shown(self):
        if not self.log.exists():
            return []
        return [json.loads(line) for line in self.log.read_text().splitlines()]

    def click(self, notification_id):
        self.service.stdin.write(f"click {notification_id}\n")
        self.service.stdin.flush()

    def stop(self):
        self.service.kill()
        self.service.wait(10)
        os.killpg(self.daemon.pid, signal.SIGKILL)  # with what it started
        self.daemon.wait(10)


@pytest.fixture
def session_bus(tmp_path):
    had_flatpak_info = Path("/.flatpak-info").exists()
    bus = SessionBus(tmp_path)
    yield bus
    bus.stop()
    assert had_flatpak_info or not Path("/.flatpak-info").exists()


def prompt_of(program, timeout=20):
    return wait_until(lambda: next((w for w in program.windows() if w.title == PROMPT), None),
                      timeout, "the notification prompt", interval=0.2)


def click_into_page(program, service):
    window = program.wait_for_window()
    service.wait_for_request(DASHBOARD_PATH)
    window.wait_until_settled()
    window.click(600, 400)
    return window


@pytest.mark.parametrize("button, answer", [("alt+a", "granted"), ("alt+b", "denied")])
def test_the_answer_to_the_prompt_is_remembered(launch, service, session_bus, button, answer):
    service.route_dashboard(script_page(ASK_ON_CLICK))
    first = launch(env=session_bus.env())
    click_into_page(first, service)
    prompt_of(first).key(button)
    assert service.wait_for_report() == answer
    assert first.close() == 0
    service.clear_requests()
    second = launch(env=session_bus.env())
    click_into_page(second, service)
    assert service.wait_for_report() == answer
    assert all(w.title != PROMPT for w in second.windows())


def test_a_granted_notification_reaches_the_desktop_and_a_click_raises_the_window(
        launch, service, session_bus):
    service.route_dashboard(script_page(ASK_ON_CLICK))
    program = launch(env=session_bus.env())
    window = click_into_page(program, service)
    prompt_of(program).key("alt+a")
    shown = wait_until(session_bus.shown, 20, "a notification on the desktop")
    assert [(n["summary"], n["body"]) for n in shown] == [("Build finished", "vurn-42 is ready")]
    window.minimize()
    wait_until(lambda: "hidden" in window.states(), 10, "the window to be minimized")
    session_bus.click(shown[0]["id"])
    wait_until(lambda: "hidden" not in window.states(), 10, "the window to come up")
    wait_until(lambda: "clicked" in service.reports(), 10, "the page to hear of the click")


def test_other_pages_and_other_permissions_are_denied_without_a_prompt(launch, service,
                                                                      session_bus):
    service.route("/", script_page(ASK_ON_CLICK), host="app.vurn.localhost")
    service.route_dashboard(script_page(f"""
      const asked = [];
      const done = (what, outcome) => {{
        asked.push([what, outcome]);
        if (asked.length === 2)
          report(asked).then(() => location.href = {json.dumps(service.subdomain_url)});
      }};
      navigator.geolocation.getCurrentPosition(() => done('location', 'granted'),
                                               e => done('location', 'denied'));
      if (!navigator.mediaDevices) done('camera', 'denied');
      else navigator.mediaDevices.getUserMedia({{video: true, audio: true}})
          .then(() => done('camera', 'granted'), e => done('camera', 'denied'));"""))
    program = launch(env=session_bus.env())
    assert sorted(service.wait_for_report()) == [["camera", "denied"], ["location", "denied"]]
    service.wait_for_request("/", host="app.vurn.localhost")
    window = program.wait_for_window()
    window.wait_until_settled()
    window.click(600, 400)
    wait_until(lambda: len(service.reports()) == 2, 20, "the subdomain's answer")
    assert service.reports()[1] == "denied"
    assert all(w.title != PROMPT for w in program.windows())
    assert session_bus.shown() == []
