"""The page commands from the dashboard in the real program: version, save_file
through the real GTK save dialog, print_page, open_url, and the alert and
confirm replacements."""
import base64
import json
import os
import time

import pytest

from harness.waiting import wait_until
from harness.screen import close_to
from harness.web import DASHBOARD_HEADER, script_page

SAVE_TITLE = "Save File"


def save_page(arguments):
    """A page that calls save_file with ARGUMENTS (a JS expression) and reports the outcome."""
    return script_page(f"""
      vurnDesktop.invoke("save_file", {arguments}).then(
          value => report({{ok: true, value}}), value => report({{ok: false, value}}));""")


def dialog_of(program, title, timeout=20):
    return wait_until(lambda: next((w for w in program.windows() if w.title == title), None),
                      timeout, f"a window titled {title!r}", interval=0.2)


def titles(program):
    return sorted(w.title for w in program.windows())


def focus(display, window):
    window.activate()
    wait_until(lambda: display.active_window() == window.id, 10, f"{window} to have the focus")


def answer_dialog(display, window, text):
    """Types TEXT into the focused name box of WINDOW, replacing it, and presses Enter."""
    focus(display, window)
    display.key("ctrl+a")
    display.run("xdotool", "type", "--delay", "10", text)
    # The name box completes typed paths in the background and takes an
    # Enter pressed meanwhile for itself; nothing shows when it is done.
    time.sleep(0.5)
    display.key("Return")


def question_of(program):
    """GTK's question whether to replace an existing file (a window without title)."""
    return wait_until(lambda: next((w for w in program.windows()
                                    if w.title not in ("Vurn", SAVE_TITLE)), None),
                      20, "the overwrite question")


def test_the_dashboard_reads_the_version(launch, service):
    service.route_dashboard(script_page(
        "vurnDesktop.invoke('plugin:app|version').then(report, e => report({error: e}))"))
    launch()
    assert service.wait_for_report() == "0.2.6"


def test_the_sample_dashboard_saves_its_report(launch, service, display, user):
    program = launch()
    main = program.wait_for_window()
    wait_until(lambda: close_to(main.screenshot().pixel(10, 10), DASHBOARD_HEADER), 20,
               "the dashboard to show")
    main.click(1000, 600)  # into the page, away from its controls
    main.key("Tab", "Tab", "Tab", "Return")  # Version, Print, then "Save a report"
    dialog = dialog_of(program, SAVE_TITLE)
    target = user.home / "report"
    answer_dialog(display, dialog, str(target))
    wait_until(service.dashboard_answers, 20, "the dashboard's answer")
    assert service.dashboard_answers() == [{"command": "save_file", "ok": True, "value": True}]
    saved = target.with_suffix(".txt")  # the dialog appends the filter's extension
    assert saved.read_text().startswith("Vurn sample report\n")


def test_save_file_writes_the_exact_bytes_to_the_typed_path(launch, service, display, user):
    data = bytes(range(256)) * 40 + b"\r\n\x00end"
    service.route_dashboard(save_page(json.dumps(
        {"defaultName": "export.bin", "extension": "bin",
         "dataBase64": base64.b64encode(data).decode()})))
    program = launch()
    target = user.home / "exports" / "data.bin"
    target.parent.mkdir()
    answer_dialog(display, dialog_of(program, SAVE_TITLE), str(target))
    assert service.wait_for_report() == {"ok": True, "value": True}
    assert target.read_bytes() == data
    assert SAVE_TITLE not in titles(program)


def test_a_large_file_travels_in_parts_and_arrives_whole(launch, service, display, user):
    # Four parts: after the first, three are on their way at once.
    service.route_dashboard(save_page("""{defaultName: "big", extension: "",
        dataBase64: btoa(Array.from({length: 6 << 20}, (_, i) => String.fromCharCode(i * 7 % 256))
                         .join(""))}"""))
    program = launch()
    target = user.home / "big.raw"
    answer_dialog(display, dialog_of(program, SAVE_TITLE), str(target))
    assert service.wait_for_report() == {"ok": True, "value": True}
    assert target.read_bytes() == bytes(i * 7 % 256 for i in range(6 << 20))


def test_a_large_text_with_any_characters_arrives_unchanged(launch, service):
    # Long enough to travel in several parts; pairs of surrogates meet the
    # part boundaries. The refusal quotes the text as it arrived.
    service.route_dashboard(script_page("""
      const url = "mailto" + "é😀a".repeat(700000);
      vurnDesktop.invoke("plugin:opener|open_url", {url, with: "x"}).then(
          () => report("opened"),
          e => report(e === "Not allowed to open url " + url + " with x"));"""))
    launch()
    assert service.wait_for_report(timeout=60) is True


def test_cancel_answers_false_and_creates_nothing(launch, service, display, user):
    service.route_dashboard(save_page(
        '{defaultName: "never.txt", extension: "txt", dataBase64: "aGk="}'))
    program = launch()
    dialog = dialog_of(program, SAVE_TITLE)
    dialog.key("Escape")
    assert service.wait_for_report() == {"ok": True, "value": False}
    assert not list(user.home.rglob("never*"))


def test_an_existing_file_is_replaced_only_after_confirmation(launch, service, display, user):
    target = user.home / "existing.txt"
    target.write_bytes(b"old content that is longer than the new one")
    service.route_dashboard(save_page(
        '{defaultName: "x", extension: "txt", dataBase64: "bmV3"}'))
    program = launch()
    dialog = dialog_of(program, SAVE_TITLE)
    answer_dialog(display, dialog, str(target))
    # GTK asks before replacing; the dialog is still open behind the question.
    question = question_of(program)
    assert target.read_bytes().startswith(b"old")
    focus(display, question)
    display.key("Return")  # Replace
    assert service.wait_for_report() == {"ok": True, "value": True}
    assert target.read_bytes() == b"new"


def test_a_name_without_extension_gets_the_filters_extension(launch, service, display, user):
    service.route_dashboard(save_page(
        '{defaultName: "", extension: "csv", dataBase64: "YSxi"}'))
    program = launch()
    answer_dialog(display, dialog_of(program, SAVE_TITLE), str(user.home / "table"))
    assert service.wait_for_report() == {"ok": True, "value": True}
    assert (user.home / "table.csv").read_bytes() == b"a,b"
    assert not (user.home / "table").exists()


def test_a_place_the_system_refuses_answers_its_error_text(launch, service, display):
    # The tests run as root, who may write almost anywhere; sysfs still
    # refuses to create or truncate its attribute files.
    target = "/sys/kernel/notes"
    if not os.path.exists(target):
        pytest.skip("no sysfs here")
    service.route_dashboard(save_page('{defaultName: "n", extension: "", dataBase64: "aGk="}'))
    program = launch()
    answer_dialog(display, dialog_of(program, SAVE_TITLE), target)
    focus(display, question_of(program))
    display.key("Return")  # Replace
    assert service.wait_for_report() == {"ok": False,
                                         "value": "Permission denied (os error 13)"}


INVALID_CONTENT = [
    ("data:text/plain;base64,aGk=", "Invalid symbol 58, offset 4."),
    ("aGVsbG8h\naGk=", "Invalid symbol 10, offset 8."),
    ("aG", "Invalid padding"),
    ("aGVsb", "Invalid input length: 5"),
    ("QR==", "Invalid last symbol 82, offset 1."),
    ("a-k=", "Invalid symbol 45, offset 1."),
    ("a_k=", "Invalid symbol 95, offset 1."),
]


def test_invalid_content_answers_the_decoder_text_and_shows_no_dialog(launch, service):
    calls = [{"defaultName": "x", "extension": "txt", "dataBase64": text}
             for text, _ in INVALID_CONTENT]
    service.route_dashboard(script_page(f"""
      (async function () {{
        const answers = [];
        for (const args of {json.dumps(calls)}) {{
          try {{ answers.push(await vurnDesktop.invoke("save_file", args)); }}
          catch (e) {{ answers.push(e); }}
        }}
        report(answers);
      }})();"""))
    program = launch()
    assert service.wait_for_report() == [error for _, error in INVALID_CONTENT]
    assert titles(program) == ["Vurn"]


def test_print_page_answers_null_and_the_print_dialog_comes_up(launch, service):
    service.route_dashboard(script_page(
        "vurnDesktop.invoke('print_page', {copies: 2}).then(report, e => report({error: e}))"))
    program = launch()
    dialog = dialog_of(program, "Print")
    # The page waits in its own print() while the dialog is open.
    dialog.key("Escape")
    assert service.wait_for_report() is None
    wait_until(lambda: "Print" not in titles(program), 10, "the print dialog to close")


def test_open_url_admits_web_addresses_only(launch, service, user):
    refused = [{"url": "file:///etc/passwd"}, {"url": "data:text/html,hi"},
               {"url": "/usr/bin/xterm"}, {"url": "HTTPS://example.com/"},
               {"url": "https://example.com/", "with": "firefox"}]
    admitted = {"url": "https://example.com/page?q=1"}
    service.route_dashboard(script_page(f"""
      (async function () {{
        const answers = [];
        for (const args of {json.dumps(refused + [admitted])}) {{
          try {{ answers.push({{ok: true, value: await vurnDesktop.invoke("plugin:opener|open_url", args)}}); }}
          catch (e) {{ answers.push({{ok: false, value: e}}); }}
        }}
        report(answers);
      }})();"""))
    launch()
    answers = service.wait_for_report()
    assert answers[:-1] == [
        {"ok": False, "value": "Not allowed to open url file:///etc/passwd"},
        {"ok": False, "value": "Not allowed to open url data:text/html,hi"},
        {"ok": False, "value": "Not allowed to open url /usr/bin/xterm"},
        {"ok": False, "value": "Not allowed to open url HTTPS://example.com/"},
        {"ok": False, "value": "Not allowed to open url https://example.com/ with firefox"},
    ]
    assert answers[-1] == {"ok": True, "value": None}
    launches = user.wait_for_launch()
    assert [(l.kind, l.args) for l in launches] == [("url", ["https://example.com/page?q=1"])]


def test_alert_shows_nothing_and_confirm_is_refused(launch, service):
    service.route_dashboard(script_page("""
      const returned = window.alert("hello");
      let threw = false;
      try { window.alert(); } catch (e) { threw = e instanceof TypeError; }
      const pending = window.confirm("sure?");
      pending.then(v => report({returned, threw, confirmed: v}),
                   e => report({returned: returned === undefined, threw,
                                isPromise: pending instanceof Promise, refused: e}));"""))
    program = launch()
    assert service.wait_for_report() == {
        "returned": True, "threw": True, "isPromise": True,
        "refused": "Command plugin:dialog|confirm not allowed by ACL"}
    assert titles(program) == ["Vurn"]
