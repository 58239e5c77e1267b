"""The page's permission requests: camera, microphone and location, and
notifications for pages other than the service itself, are denied without a
prompt."""
import json

from harness.waiting import wait_until
from harness.web import script_page

PROMPT = "Notifications"


def test_other_pages_and_other_permissions_are_denied_without_a_prompt(launch, service):
    service.route("/", script_page(
        "Notification.requestPermission().then(p => report(['subdomain', p]));"),
        host="app.vurn.localhost")
    service.route_dashboard(script_page(f"""
      const asked = [];
      const done = (what, outcome) => {{
        asked.push([what, outcome]);
        if (asked.length === 2) report(asked).then(() => location.href = {json.dumps(service.subdomain_url)});
      }};
      navigator.geolocation.getCurrentPosition(() => done('location', 'granted'),
                                               e => done('location', 'denied'));
      if (!navigator.mediaDevices) done('camera', 'denied');
      else navigator.mediaDevices.getUserMedia({{video: true, audio: true}})
          .then(() => done('camera', 'granted'), e => done('camera', 'denied'));"""))
    program = launch()
    assert sorted(service.wait_for_report()) == [["camera", "denied"], ["location", "denied"]]
    wait_until(lambda: len(service.reports()) == 2, 20, "the subdomain's answer")
    assert service.reports()[1] == ["subdomain", "denied"]
    assert all(w.title != PROMPT for w in program.windows())
