"""The harness itself: the recording default handler and the test service.

The handler is exercised through gio, which opens things with the same GIO
call as the program (g_app_info_launch_default_for_uri), in the same
environment: no D-Bus session bus.
"""
import http.client
import socket
import ssl
import subprocess

import pytest

from harness.builds import SERVICE_HOST
from harness.user import Launch
from harness.web import COLOURS, DASHBOARD_PATH, script_page


@pytest.mark.parametrize("url", [
    "https://example.com/a?b=1&c=%20",
    "http://example.com/",
    "mailto:someone@example.com",
    "tel:+15550100",
])
def test_urls_go_to_the_recording_browser(user, display, url):
    subprocess.run(["gio", "open", url], env=user.env(display), check=True, timeout=30)
    assert user.wait_for_launch() == [Launch("url", [url])]


@pytest.mark.parametrize("name, content", [
    ("Vurn_0.2.7_x64-setup.exe", b"MZ" + bytes(510)),
    ("Vurn_0.2.7_x64_en-US.msi", bytes.fromhex("d0cf11e0a1b11ae1") + bytes(504)),
])
def test_installers_go_to_the_recording_installer(user, display, name, content):
    installer = user.tmp / name
    installer.write_bytes(content)
    subprocess.run(["gio", "open", installer.as_uri()], env=user.env(display), check=True,
                   timeout=30)
    assert user.wait_for_launch() == [Launch("file", [str(installer)])]


def fetch(build, url):
    """GET URL from the test service on loopback, checking its certificate for the URL's host."""
    scheme, _, rest = url.partition("://")
    host, _, path = rest.partition("/")
    host, port = host.split(":")
    if scheme == "https":
        context = ssl.create_default_context(cafile=build.cert)
        connection = http.client.HTTPSConnection(host, int(port), context=context, timeout=10)
        raw = socket.create_connection(("127.0.0.1", int(port)), 10)
        connection.sock = context.wrap_socket(raw, server_hostname=host)
    else:
        connection = http.client.HTTPConnection(host, int(port), timeout=10)
        connection.sock = socket.create_connection(("127.0.0.1", int(port)), 10)
    connection.request("GET", "/" + path)
    response = connection.getresponse()
    return response.status, response.getheader("Location"), response.read().decode()


def test_the_service_answers_by_host_and_scheme(service, build):
    r, g, b = COLOURS["subdomain"]
    assert fetch(build, service.subdomain_url)[2].count(f"rgb({r},{g},{b})") == 1
    assert "plain" in fetch(build, service.plain_url)[2]
    assert "elsewhere" in fetch(build, service.elsewhere_url)[2]
    assert fetch(build, service.redirect_url)[:2] == (302, service.elsewhere_url)
    assert fetch(build, service.dashboard_url)[0] == 200
    assert fetch(build, service.url("/nowhere"))[0] == 404

    feed = service.url("/downloads/desktop/latest.json")
    assert fetch(build, feed)[0] == 204
    service.set_feed({"version": "0.2.7"})
    assert fetch(build, feed)[0] == 200

    seen = [(r.scheme, r.host, r.path) for r in service.requests()]
    assert seen[:2] == [("https", "app.vurn.localhost", "/"), ("http", SERVICE_HOST, "/plain")]
    assert len(seen) == 8


def test_a_script_page_reports_back_from_the_window(launch, service, build):
    service.route(DASHBOARD_PATH, script_page("report({host: location.host})"), host=SERVICE_HOST)
    launch().wait_for_window()
    assert service.wait_for_report() == {"host": f"{SERVICE_HOST}:{build.port}"}
