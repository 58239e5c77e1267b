"""The page bridge under load: a thousand calls of each kind at once, and a
page that reloads while its calls are on their way."""
import json

from harness.waiting import wait_until
from harness.web import script_page
from test_page_commands import SAVE_TITLE, answer_dialog, dialog_of, focus

CALLS = 1000

# Fires CALLS version calls and CALLS save_file calls at once, without waiting
# for any, and resolves with [[kind, i, ok, value], ...] in the order fired.
# Each save_file carries an invalid symbol at offset i, so its refusal,
# answered before any dialog, names the call it belongs to.
FIRE_ALL = """
function fireAll(onAnswer) {
  const calls = [];
  const settle = (kind, i) => [
    value => { onAnswer && onAnswer(); return [kind, i, true, value]; },
    error => { onAnswer && onAnswer(); return [kind, i, false, error]; }];
  for (let i = 0; i < %d; i++) {
    calls.push(vurnDesktop.invoke("plugin:app|version").then(...settle("version", i)));
    calls.push(vurnDesktop.invoke("save_file", {
      defaultName: "x", extension: "txt", dataBase64: "A".repeat(i) + "!"
    }).then(...settle("save", i)));
  }
  return Promise.all(calls);
}
""" % CALLS


def expected_answers():
    out = []
    for i in range(CALLS):
        out.append(["version", i, True, "0.2.6"])
        out.append(["save", i, False, f"Invalid symbol 33, offset {i}."])
    return out


def real_save(name, text):
    """A save_file call that opens the save dialog; reports {name, ok, value}."""
    return (f'vurnDesktop.invoke("save_file", {{defaultName: "{name}", extension: "txt", '
            f'dataBase64: btoa("{text}")}}).then('
            f'value => report({{name: "{name}", ok: true, value}}), '
            f'value => report({{name: "{name}", ok: false, value}}));')


def test_a_thousand_calls_of_each_kind_are_each_answered_once(launch, service, display, user):
    # Two real saves go first; their dialogs wait while the rest is answered.
    service.route_dashboard(script_page(FIRE_ALL + real_save("kept", "kept bytes")
                                        + real_save("dropped", "never written")
                                        + "fireAll().then(all => report({all}));"))
    program = launch()
    bulk = wait_until(lambda: next((r for r in service.reports()
                                    if isinstance(r, dict) and "all" in r), None),
                      30, "the answers of the bulk calls")
    assert bulk["all"] == expected_answers()

    # Both dialogs are open; one saves, the other is cancelled.
    wait_until(lambda: [w.title for w in program.windows()].count(SAVE_TITLE) == 2, 20,
               "two save dialogs")
    target = user.home / "saved.txt"
    answer_dialog(display, dialog_of(program, SAVE_TITLE), str(target))
    wait_until(lambda: [w.title for w in program.windows()].count(SAVE_TITLE) == 1, 20,
               "one save dialog left")
    focus(display, dialog_of(program, SAVE_TITLE))
    display.key("Escape")

    def saves():
        named = [r for r in service.reports() if isinstance(r, dict) and "name" in r]
        return named if len(named) == 2 else None

    answered = {r["name"]: r for r in wait_until(saves, 20, "the answers of both real saves")}
    # Which dialog came up first is the window manager's business.
    kept = next(name for name, r in answered.items() if r["value"] is True)
    assert sorted(r["value"] for r in answered.values()) == [False, True]
    assert all(r["ok"] for r in answered.values())
    assert target.read_text() == {"kept": "kept bytes", "dropped": "never written"}[kept]
    assert program.running
    assert program.stderr == ""  # no complaint from GLib, GTK or WebKit


def test_a_page_that_reloads_mid_call_loses_only_its_own_answers(launch, service, display):
    # The first page opens a save dialog, fires the bulk calls and reloads
    # once a tenth of them are answered. The page after it fires its own,
    # reports their answers, then keeps asking for the version.
    service.route_dashboard(script_page(FIRE_ALL + """
      if (!sessionStorage.getItem("reloaded")) {
        sessionStorage.setItem("reloaded", "1");
        %s
        let answered = 0;
        fireAll(() => { if (++answered === %d) location.reload(); });
      } else {
        fireAll().then(all => {
          report({all});
          let alive = 0;
          setInterval(() => vurnDesktop.invoke("plugin:app|version").then(
              () => { if (++alive %% 10 === 0) report({alive}); }), 50);
        });
      }""" % (real_save("old page", "from the old page"), CALLS // 5)))
    program = launch()
    bulk = wait_until(lambda: next((r for r in service.reports()
                                    if isinstance(r, dict) and "all" in r), None),
                      30, "the answers of the reloaded page's calls")
    assert bulk["all"] == expected_answers()

    # The old page's dialog outlives it; its answer has no page to go to.
    dialog = dialog_of(program, SAVE_TITLE)
    focus(display, dialog)
    display.key("Escape")
    wait_until(lambda: SAVE_TITLE not in [w.title for w in program.windows()], 20,
               "the old page's dialog to close")
    alive_before = len([r for r in service.reports() if isinstance(r, dict) and "alive" in r])
    wait_until(lambda: len([r for r in service.reports()
                            if isinstance(r, dict) and "alive" in r]) >= alive_before + 3,
               20, "the new page's calls to go on being answered")
    assert not any(isinstance(r, dict) and r.get("name") == "old page" for r in service.reports())
    assert program.running
    assert program.stderr == ""  # no complaint from GLib, GTK or WebKit
