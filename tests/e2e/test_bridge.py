"""The page bridge and the access policy, seen from pages in the real window."""
import json
import time

from harness.builds import SERVICE_HOST, SUBDOMAIN_HOST
from harness.web import script_page

WRONG_KEY_LINE = "refused a page call with a wrong invocation key"

# Runs each [command, args] of CALLS through the bridge and reports
# [{command, ok, value}] in order.
CALL_ALL = """
async function callAll(calls) {
  const results = [];
  for (const [command, args] of calls) {
    try {
      results.push({command, ok: true, value: await vurnDesktop.invoke(command, args)});
    } catch (error) {
      results.push({command, ok: false, value: error});
    }
  }
  return results;
}
"""


def call_all_page(calls):
    return script_page(CALL_ALL + f"callAll({json.dumps(calls)}).then(report);")


def refusal(key):
    return f"Command {key} not allowed by ACL"


def test_the_dashboard_reads_the_version_and_is_refused_everything_local(launch, service):
    refused = ["plugin:dialog|save", "plugin:dialog|message", "plugin:process|exit",
               "plugin:updater|check", "plugin:event|listen", "plugin:window|close",
               "plugin:app|Version", "Plugin:app|version", "Save_file", "no_such_command",
               "plugin:dialog|confirm"]
    service.route_dashboard(call_all_page(
        [["plugin:app|version", {}]] + [[key, {"code": 3, "options": {}}] for key in refused]))
    program = launch()
    results = service.wait_for_report()
    assert results[0] == {"command": "plugin:app|version", "ok": True, "value": "0.2.6"}
    assert results[1:] == [{"command": key, "ok": False, "value": refusal(key)}
                           for key in refused]
    assert program.running  # plugin:process|exit did not run


def test_the_bridge_decodes_arguments_for_the_commands(launch, service):
    service.route_dashboard(script_page(CALL_ALL + """
      callAll([["save_file", {"defaultName": 5, "extension": "pdf", "dataBase64": ""}],
               ["save_file", {"default_name": "a", "extension": "", "dataBase64": ""}],
               ["save_file", new Uint8Array([1, 2, 3])]]).then(report);"""))
    launch()
    assert [r["value"] for r in service.wait_for_report()] == [
        "invalid args `defaultName` for command `save_file`: invalid type: integer `5`, "
        "expected a string",
        "invalid args `defaultName` for command `save_file`: command save_file missing "
        "required key defaultName",
        "invalid args `defaultName` for command `save_file`: command save_file expected a "
        "value for key defaultName but the IPC call used a bytes payload",
    ]


def test_pages_off_the_remote_pattern_are_refused_every_command(launch, service):
    allowed = [["plugin:app|version", {}], ["plugin:opener|open_url", {"url": "https://x.test/"}],
               ["print_page", {}],
               ["save_file", {"defaultName": "a", "extension": "", "dataBase64": ""}]]
    probe = call_all_page(allowed)
    service.route("/probe", probe, host=SUBDOMAIN_HOST)
    service.route("/probe", probe, host=SERVICE_HOST)
    plain = service.url("/probe", scheme="http")
    subdomain = service.url("/probe", SUBDOMAIN_HOST)
    service.route_dashboard(script_page(f"location.href = {json.dumps(subdomain)};"))
    launch()
    expected = [{"command": c, "ok": False, "value": refusal(c)} for c, _ in allowed]
    assert service.wait_for_report() == expected

    service.clear_requests()
    service.route_dashboard(script_page(f"location.href = {json.dumps(plain)};"))
    launch()
    assert service.wait_for_report() == expected


# A frame of the dashboard's own origin has no bridge script and no way to the
# native side: a page that offers a node of its own, as the bridge would to a
# relay, and sends a call by hand with a made-up key gets nothing back.
HAND_MADE_CALL = """
  const port = document.createElement("span");
  const box = port.appendChild(document.createTextNode(""));
  let ready = false;
  port.addEventListener("vurn-bridge-ready", () => { ready = true; });
  port.addEventListener("vurn-bridge-answer", () => report({answered: box.data}));
  document.documentElement.appendChild(port);
  port.dispatchEvent(new Event("vurn-bridge-connect", {bubbles: true}));
  port.remove();
  box.data = "1\\nt\\nvurn-ipc://localhost/plugin%3Aapp%7Cversion?ok=1&err=2&kind=json&key=" +
             "0123456789abcdef0123456789abcdef\\n{}";
  port.dispatchEvent(new Event("vurn-bridge-call"));
  setTimeout(() => report({answered: null, ready, native: typeof window.__vurnBridgeNative,
                           handler: typeof (window.webkit && window.webkit.messageHandlers.vurnIpc)}),
             1000);
"""


def test_a_frame_has_no_way_to_the_native_side(launch, service):
    service.route("/frame", script_page(HAND_MADE_CALL), host=SERVICE_HOST)
    service.route_dashboard(script_page("""
      document.body.innerHTML = '<iframe src="/frame"></iframe>';"""))
    program = launch()
    assert service.wait_for_report() == {"answered": None, "ready": False,
                                         "native": "undefined", "handler": "undefined"}
    time.sleep(0.5)
    # Nothing reached the native side: not even the key check saw the call.
    assert WRONG_KEY_LINE not in program.stderr
    assert program.running


def test_the_page_cannot_reach_the_native_side_around_the_bridge(launch, service):
    service.route_dashboard(script_page("""
      const handlers = window.webkit && window.webkit.messageHandlers;
      const seen = {handler: typeof (handlers && handlers.vurnIpc),
                    native: typeof window.__vurnBridgeNative};
      // The relay took the bridge's node before the page ran: a second offer
      // is not taken up.
      const port = document.createElement("span");
      port.appendChild(document.createTextNode(""));
      port.addEventListener("vurn-bridge-ready", () => { seen.taken = true; });
      document.body.appendChild(port);
      port.dispatchEvent(new Event("vurn-bridge-connect", {bubbles: true}));
      seen.taken = seen.taken || false;
      vurnDesktop.invoke("plugin:app|version").then((version) => {
        seen.version = version;
        report(seen);
      });"""))
    launch()
    assert service.wait_for_report() == {"handler": "undefined", "native": "undefined",
                                         "taken": False, "version": "0.2.6"}


def test_a_cross_origin_frame_cannot_reach_the_bridge(launch, service):
    frame = script_page("""
      const seen = {own: typeof window.vurnDesktop};
      try { seen.parent = typeof parent.vurnDesktop; } catch (e) { seen.parent = e.name; }
      try { seen.top = typeof top.vurnDesktop.invoke; } catch (e) { seen.top = e.name; }
      report(seen);
    """)
    service.route("/frame", frame, host=SUBDOMAIN_HOST)
    frame_url = service.url("/frame", SUBDOMAIN_HOST)
    # The test certificate is trusted for a subdomain once the window has met
    # it, so the window visits the subdomain first and comes back.
    back = service.dashboard_url + "?back"
    service.route("/hop", script_page(f"location.href = {json.dumps(back)};"),
                  host=SUBDOMAIN_HOST)
    service.route_dashboard(script_page(f"""
      if (location.search !== "?back") location.href = {json.dumps(service.url("/hop", SUBDOMAIN_HOST))};
      else document.body.innerHTML = '<iframe src="{frame_url}"></iframe>';"""))
    launch()
    assert service.wait_for_report() == {"own": "undefined", "parent": "SecurityError",
                                         "top": "SecurityError"}


def test_channels_and_concurrent_calls_each_get_their_own_answer(launch, service):
    service.route_dashboard(script_page("""
      const calls = [];
      for (let i = 0; i < 50; i++) calls.push(vurnDesktop.invoke("plugin:app|version"));
      calls.push(vurnDesktop.invoke("plugin:process|exit", {code: 1}).catch(e => "refused"));
      Promise.all(calls).then(values => report(values));
    """))
    launch()
    values = service.wait_for_report()
    assert values == ["0.2.6"] * 50 + ["refused"]
