"""Spell-checking in the user's language: misspelt words in a text field are
marked."""
from harness.waiting import wait_until
from harness.web import DASHBOARD_PATH, script_page


def marked(shot, area):
    """Whether the spelling marks (red dots under words) show in AREA."""
    x0, y0, width, height = area
    return any(r > 180 and g < 90 and b < 90
               for y in range(y0, y0 + height) for x in range(x0, x0 + width, 2)
               for r, g, b in [shot.pixel(x, y)])


def test_misspelt_words_are_marked_in_the_users_language(launch, service, display):
    service.route_dashboard(script_page(
        "document.body.insertAdjacentHTML('beforeend', '<textarea id=t spellcheck=true "
        "style=\"position:fixed;left:20px;top:20px;width:600px;height:120px;"
        "font:24px sans-serif;color:#000;background:#fff;border:0\"></textarea>');"
        "document.getElementById('t').focus();"))
    window = launch(env={"LANG": "en_US.UTF-8"}).wait_for_window()
    service.wait_for_request(DASHBOARD_PATH)
    window.wait_until_settled()
    window.click(300, 60)
    display.run("xdotool", "type", "--delay", "20", "Thiss sentense is mispelt ")
    wait_until(lambda: marked(window.screenshot(), (20, 20, 600, 120)), 15, "the marks")
