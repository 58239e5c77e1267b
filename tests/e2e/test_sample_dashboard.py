"""The demo's sample dashboard in the real program: its buttons and links, pressed
with the keyboard as a user would, and the answers it shows and reports."""
from harness.builds import SERVICE_HOST
from harness.screen import close_to
from harness.waiting import wait_until
from harness.web import COLOURS, DASHBOARD_HEADER

# The dashboard's buttons and links in page order, as Tab reaches them.
STOPS = ["version", "print", "save", "open", "link", "refused", "bad-base64", "alert", "confirm",
         "elsewhere", "subdomain", "large"]
HELP_HOST = f"docs.{SERVICE_HOST}"


def open_dashboard(launch):
    program = launch()
    main = program.wait_for_window()
    wait_until(lambda: close_to(main.screenshot().pixel(10, 10), DASHBOARD_HEADER), 20,
               "the dashboard to show")
    return main


def press(main, name):
    """Clicks beside the page's content (Tab then starts at the top) and presses NAME."""
    main.click(1000, 600)
    main.key(*["Tab"] * (STOPS.index(name) + 1), "Return")


def test_the_refusals_show_their_exact_texts(launch, service):
    main = open_dashboard(launch)
    for count, name in enumerate(["version", "refused", "bad-base64", "alert", "confirm"], 1):
        press(main, name)
        wait_until(lambda: len(service.dashboard_answers()) >= count, 20, f"the answer to {name}")
    assert service.dashboard_answers() == [
        {"command": "plugin:app|version", "ok": True, "value": "0.2.6"},
        {"command": "plugin:dialog|message", "ok": False,
         "value": "Command plugin:dialog|message not allowed by ACL"},
        {"command": "save_file", "ok": False, "value": "Invalid symbol 32, offset 3."},
        {"command": "alert", "ok": True, "value": None},
        {"command": "confirm", "ok": False,
         "value": "Command plugin:dialog|confirm not allowed by ACL"},
    ]


def test_another_host_goes_to_the_browser_and_the_help_pages_stay(launch, service, user):
    main = open_dashboard(launch)
    press(main, "open")
    press(main, "elsewhere")
    assert [l.args for l in user.wait_for_launch(2)] == [["https://example.com/"]] * 2
    assert close_to(main.screenshot().pixel(10, 10), DASHBOARD_HEADER)

    press(main, "subdomain")
    service.wait_for_request("/docs.js", host=HELP_HOST)
    wait_until(lambda: close_to(main.screenshot().pixel(10, 10), COLOURS["subdomain"]), 20,
               "the help pages to show")
    assert len(user.launches()) == 2
