"""The navigation policy and the link-click handler in the real window."""
import json
import time

from harness.builds import OTHER_HOST, SERVICE_HOST, SUBDOMAIN_HOST
from harness.web import script_page

STILL_HERE = "setTimeout(() => report(location.href), 2000);"
IDENTIFIER = "app.vurn.desktop"


def stays_on_dashboard_after(service, script, launch):
    service.route_dashboard(script_page(script + STILL_HERE))
    launch()
    assert service.wait_for_report() == service.dashboard_url


def test_another_host_goes_to_the_browser_and_the_window_stays(launch, service, user):
    stays_on_dashboard_after(service, f"location.href = {json.dumps(service.elsewhere_url)};",
                             launch)
    assert [(l.kind, l.args) for l in user.wait_for_launch()] == [
        ("url", [service.elsewhere_url])]
    assert not service.requests(host=OTHER_HOST)


def test_a_redirect_to_another_host_is_refused_at_the_redirect(launch, service, user):
    stays_on_dashboard_after(service, f"location.href = {json.dumps(service.redirect_url)};",
                             launch)
    assert [l.args for l in user.wait_for_launch()] == [[service.elsewhere_url]]
    assert not service.requests(host=OTHER_HOST)


def test_a_form_posted_to_another_host_sends_nothing_there(launch, service, user):
    form_posted_to_another_host_sends_nothing(launch, service, user)


def form_posted_to_another_host_sends_nothing(launch, service, user):
    target = service.url("/collect", OTHER_HOST)
    stays_on_dashboard_after(service, f"""
      const form = document.createElement("form");
      form.method = "POST"; form.action = {json.dumps(target)};
      form.innerHTML = '<input name="secret" value="s3cr3t">';
      document.body.appendChild(form); form.submit();""", launch)
    assert [l.args for l in user.wait_for_launch()] == [[target]]
    assert not service.requests(host=OTHER_HOST)


def test_a_second_start_keeps_other_hosts_out_with_the_rules_kept_from_the_first(
        launch, service, user):
    # The first start compiles the engine's rules and keeps them; the second loads them.
    service.route_dashboard(script_page("report(location.href);"))
    first = launch()
    service.wait_for_report()
    assert first.close() == 0
    kept = {f: f.stat().st_mtime_ns for f in user.data.glob("*/webview/content-rules/*")}
    assert kept
    service.clear_requests()
    form_posted_to_another_host_sends_nothing(launch, service, user)
    assert {f: f.stat().st_mtime_ns for f in user.data.glob("*/webview/content-rules/*")} == kept


def test_subdomains_and_the_service_host_load_in_the_window(launch, service, user):
    deeper = service.url("/", "a.b." + SUBDOMAIN_HOST)
    service.route("/", script_page(f"location.href = {json.dumps(deeper)};"),
                  host=SUBDOMAIN_HOST)
    service.route("/", script_page("report(location.href);"), host="a.b." + SUBDOMAIN_HOST)
    service.route_dashboard(script_page(f"location.href = {json.dumps(service.subdomain_url)};"))
    launch()
    assert service.wait_for_report() == deeper
    assert user.launches() == []


def test_schemes_other_than_web_mail_and_telephone_are_not_launched(launch, service, user):
    stays_on_dashboard_after(service, """
      const steps = ["mailto:someone@vurn.test", "data:text/html,hi",
                     "file:///etc/passwd", "vurn-custom:open"];
      steps.forEach((url, i) => setTimeout(() => { location.href = url; }, 300 * i));""",
                             launch)
    time.sleep(1)
    assert [l.args for l in user.launches()] == [["mailto:someone@vurn.test"]]


def test_new_windows_open_nothing(launch, service, user):
    service.route_dashboard(script_page(f"""
      const opened = [window.open({json.dumps(service.elsewhere_url)}),
                      window.open("/dashboard"), window.open("about:blank")];
      report(opened.map(w => w === null));"""))
    program = launch()
    assert service.wait_for_report() == [True, True, True]
    program.wait_for_window()
    time.sleep(1)
    assert len(program.windows()) == 1
    assert user.launches() == []


def test_links_meant_for_elsewhere_go_to_the_browser(launch, service, user):
    same_host = service.url("/dashboard?from=link")
    links = {"blank": (same_host, {}, "_blank"),
             "shift": (service.elsewhere_url, {"shiftKey": True}, ""),
             "mail": ("mailto:a@vurn.test", {"ctrlKey": True}, ""),
             "custom": ("vurn-custom:x", {}, "_blank")}
    script = "".join(
        f"""{{ const a = document.createElement("a"); a.href = {json.dumps(href)};
             a.target = {json.dumps(target)}; a.textContent = "{name}";
             document.body.appendChild(a);
             a.dispatchEvent(new MouseEvent("click", Object.assign(
               {{bubbles: true, cancelable: true, composed: true}}, {json.dumps(mods)}))); }}"""
        for name, (href, mods, target) in links.items())
    stays_on_dashboard_after(service, script, launch)
    user.wait_for_launch(3)
    time.sleep(1)
    assert sorted(tuple(l.args) for l in user.launches()) == sorted(
        [(same_host,), (service.elsewhere_url,), ("mailto:a@vurn.test",)])


def test_a_real_ctrl_click_goes_to_the_browser(launch, service, user):
    service.route_dashboard(script_page(f"""
      const a = document.createElement("a");
      a.href = {json.dumps(service.subdomain_url)}; a.textContent = "link";
      a.style.cssText = "position:fixed;left:0;top:0;width:400px;height:300px;display:block";
      document.body.appendChild(a);
      report("ready");"""))
    program = launch()
    window = program.wait_for_window()
    assert service.wait_for_report() == "ready"
    window.activate()
    window.display.run("xdotool", "mousemove", "--window", str(window.id), "100", "100")
    window.display.run("xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl")
    assert [l.args for l in user.wait_for_launch()] == [[service.subdomain_url]]
    assert not service.requests(host=SUBDOMAIN_HOST)


def test_a_top_level_navigation_to_about_blank_is_refused(launch, service, user):
    # By script and by a plain link; frames still get their empty documents.
    service.route_dashboard(script_page("""
      const frame = document.createElement("iframe");
      frame.src = "about:blank";
      frame.onload = () => { frame.dataset.loaded = "yes"; };
      document.body.appendChild(frame);
      const a = document.createElement("a");
      a.href = "about:blank"; a.textContent = "blank";
      document.body.appendChild(a);
      setTimeout(() => { location.href = "about:blank"; }, 300);
      setTimeout(() => { location.href = "about:blank#top"; }, 600);
      setTimeout(() => a.click(), 900);
      setTimeout(() => report([location.href, frame.dataset.loaded]), 2000);"""))
    launch()
    assert service.wait_for_report() == [service.dashboard_url, "yes"]
    assert user.launches() == []


def test_a_top_level_about_srcdoc_goes_back_to_the_page_it_left(launch, service, user):
    # Frames load their srcdoc content; the top frame is taken back.
    service.route_dashboard(script_page("""
      const first = !sessionStorage.getItem("left");
      const frame = document.createElement("iframe");
      frame.srcdoc = "<p>inside</p>";
      document.body.appendChild(frame);
      window.addEventListener("pageshow", (event) => {
        if (!first || event.persisted) report(location.href);
      });
      if (first) {
        frame.onload = () => {
          sessionStorage.setItem("left", "1");
          if (frame.contentDocument.body.textContent === "inside") location.href = "about:srcdoc";
        };
      }"""))
    launch()
    assert service.wait_for_report() == service.dashboard_url
    assert user.launches() == []


FRAMED_PATH = "/framed"


def frames_load_and_other_hosts_stay_out(launch, service, user, env=None):
    """A page with a frame of another host and one that navigates itself from the
    service host to another host, then a top-level navigation to another host: the
    frames are left to themselves, only that navigation reaches the browser."""
    framed_elsewhere = service.url(FRAMED_PATH, OTHER_HOST)
    service.route(FRAMED_PATH, script_page(
        f"setTimeout(() => {{ location.href = {json.dumps(framed_elsewhere)}; }}, 300);"),
        host=SERVICE_HOST)
    service.route_dashboard(script_page(f"""
      for (const src of [{json.dumps(framed_elsewhere)},
                         {json.dumps(service.url(FRAMED_PATH))}]) {{
        const frame = document.createElement("iframe");
        frame.src = src;
        document.body.appendChild(frame);
      }}
      setTimeout(() => {{ location.href = {json.dumps(service.elsewhere_url)}; }}, 1500);
      {STILL_HERE.replace("2000", "3500")}"""))
    launch(env=env)
    assert service.wait_for_report() == service.dashboard_url
    assert service.requests(path=FRAMED_PATH, host=SERVICE_HOST)
    assert [l.args for l in user.wait_for_launch()] == [[service.elsewhere_url]]
    time.sleep(1)
    assert len(user.launches()) == 1


def test_frames_are_never_put_to_the_policy(launch, service, user):
    frames_load_and_other_hosts_stay_out(launch, service, user)
    assert not service.requests(path="/", host=OTHER_HOST)


def test_rules_that_cannot_be_kept_are_compiled_for_the_run(launch, service, user):
    # A file where the folder of the compiled rules belongs.
    webview = user.data / IDENTIFIER / "webview"
    webview.mkdir(parents=True)
    (webview / "content-rules").write_text("not a folder")
    frames_load_and_other_hosts_stay_out(launch, service, user)
    # The rules were in force: the refused navigation sent nothing.
    assert not service.requests(path="/", host=OTHER_HOST)
    assert not list(user.tmp.glob("vurn-rules-*"))  # the private copy is gone


def test_without_any_rules_frames_still_load_and_the_window_stays(launch, service, user):
    webview = user.data / IDENTIFIER / "webview"
    webview.mkdir(parents=True)
    (webview / "content-rules").write_text("not a folder")
    # No temporary folder either: the rules cannot be compiled anywhere.
    no_tmp = user.root / "not-a-folder"
    no_tmp.write_text("")
    frames_load_and_other_hosts_stay_out(launch, service, user, env={"TMPDIR": str(no_tmp)})
