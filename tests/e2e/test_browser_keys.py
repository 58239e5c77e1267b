"""The browser's shortcut keys in the real program: reloads the service sees,
the find bar finding text on the page, history steps and printing."""
import pytest

from harness.waiting import wait_until
from harness.web import DASHBOARD_PATH, script_page


@pytest.mark.parametrize("keys, bypass_cache", [
    ("F5", False),
    ("ctrl+r", False),
    ("ctrl+shift+r", True),
])
def test_reload_keys_load_the_page_again_from_the_service(app, service, keys, bypass_cache):
    service.wait_for_request(DASHBOARD_PATH)
    app.wait_for_window().wait_until_settled()
    service.clear_requests()
    app.wait_for_window().key(keys)
    again = service.wait_for_request(DASHBOARD_PATH, timeout=15)
    caching = again.headers.get("cache-control", "") + again.headers.get("pragma", "")
    assert ("no-cache" in caching) == bypass_cache, again.headers


def test_the_find_bar_finds_text_on_the_page(launch, service, display):
    # The page reports what the find selects; the word is nowhere in its script.
    service.route_dashboard(script_page("""
      document.body.insertAdjacentHTML('beforeend',
          '<p>' + 'Quiet lines.<br>'.repeat(80) + 'The ' + 'zebra' + 'corn hides here.</p>');
      let last = '';
      setInterval(() => {
        const text = String(getSelection());
        if (text !== last) { last = text; report(text); }
      }, 100);"""))
    window = launch().wait_for_window()
    service.wait_for_request(DASHBOARD_PATH)
    window.wait_until_settled()
    window.key("ctrl+f")
    display.run("xdotool", "type", "--delay", "20", "zebracorn")
    display.key("Return")
    # The bar searches as the word is typed: the selection grows to the whole word.
    wait_until(lambda: "zebracorn" in [str(r).lower() for r in service.reports()], 15,
               "the word selected")


def test_alt_left_and_alt_right_step_through_the_history(launch, service):
    service.route_dashboard(script_page(
        "addEventListener('pageshow', () => report('dashboard').then(() => {"
        " if (!sessionStorage.went) { sessionStorage.went = 1; location.href = '/second'; } }));"))
    service.route("/second", script_page("addEventListener('pageshow', () => report('second'));"))
    window = launch().wait_for_window()
    wait_until(lambda: service.reports() == ["dashboard", "second"], 20, "the second page")
    window.key("alt+Left")
    wait_until(lambda: service.reports()[2:] == ["dashboard"], 15, "the step back")
    window.key("alt+Right")
    wait_until(lambda: service.reports()[3:] == ["second"], 15, "the step forward")


def test_ctrl_p_brings_up_the_print_dialog(app):
    window = app.wait_for_window()
    window.wait_until_settled()
    window.key("ctrl+p")
    wait_until(lambda: any(w.title == "Print" for w in app.windows()), 20, "the print dialog")
    next(w for w in app.windows() if w.title == "Print").key("Escape")
    wait_until(lambda: all(w.title != "Print" for w in app.windows()), 10, "the dialog to close")
