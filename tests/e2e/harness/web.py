"""The test service: demo/service.py with the pages the tests need.

After reset() it answers, besides the sample dashboard and the update feed
(204, no update) on the service host:

    https://app.vurn.localhost:PORT/           a page on a subdomain
    http://vurn.localhost:HTTP_PORT/plain      a plain-http page on the service host
    https://elsewhere.localhost:PORT/          a page on another host
    https://vurn.localhost:PORT/to-elsewhere   a redirect to that page

Each of these pages is filled with one colour (COLOURS) so a screenshot tells
which one the window shows. Tests add or replace routes with route().
"""
import json

from harness.builds import OTHER_HOST, SERVICE_HOST, SUBDOMAIN_HOST, demo_module, update_offer

demo = demo_module("service")

Request, Response = demo.Request, demo.Response
page, redirect, no_content, hang_up = demo.page, demo.redirect, demo.no_content, demo.hang_up
not_found = demo.not_found
DASHBOARD_PATH, FEED_PATH, ANSWERS_PATH = demo.DASHBOARD_PATH, demo.FEED_PATH, demo.ANSWERS_PATH

# The sample dashboard's header band, at the top of the window.
DASHBOARD_HEADER = (0x1F, 0x5A, 0x96)
COLOURS = {
    "subdomain": (0x2E, 0x7D, 0x32),
    "plain": (0xF9, 0xA8, 0x25),
    "elsewhere": (0x6A, 0x1B, 0x9A),
}
REPORT_PATH = "/__report"


def coloured_page(name):
    """A page titled NAME whose whole body has the colour COLOURS[NAME]."""
    r, g, b = COLOURS[name]
    return page(f"<!DOCTYPE html><html><head><meta charset='UTF-8'><title>{name}</title></head>"
                f"<body style='margin:0;background:rgb({r},{g},{b});height:100vh'>"
                f"<h1 style='margin:0;padding:20px;color:#fff'>{name}</h1></body></html>")


def script_page(script, title="test page"):
    """A page that runs SCRIPT, in which report(value) sends VALUE to the service.

    The test reads what was reported with TestService.wait_for_report().
    """
    return page(f"<!DOCTYPE html><html><head><meta charset='UTF-8'><title>{title}</title>"
                "<script>function report(value) { return fetch('" + REPORT_PATH + "', "
                "{method: 'POST', body: JSON.stringify(value === undefined ? null : value)}); }"
                f"</script></head><body><script>{script}</script></body></html>")


class TestService(demo.Service):
    __test__ = False  # not a test class, whatever pytest thinks of the name

    def __init__(self, build):
        super().__init__(build.port, build.cert, build.key, http_port=0)

    def url(self, path="/", host=SERVICE_HOST, scheme="https"):
        return f"{scheme}://{host}:{self.port(scheme)}{path}"

    @property
    def dashboard_url(self):
        return self.url(DASHBOARD_PATH)

    @property
    def subdomain_url(self):
        return self.url("/", SUBDOMAIN_HOST)

    @property
    def plain_url(self):
        return self.url("/plain", scheme="http")

    @property
    def elsewhere_url(self):
        return self.url("/", OTHER_HOST)

    @property
    def redirect_url(self):
        return self.url("/to-elsewhere")

    def reset(self):
        """Back to the standard pages, with an empty request log."""
        self.clear_routes()
        self.clear_requests()
        demo.add_sample_routes(self, SERVICE_HOST)
        self.route("/", coloured_page("subdomain"), host=SUBDOMAIN_HOST)
        self.route("/plain", coloured_page("plain"), host=SERVICE_HOST)
        self.route("/", coloured_page("elsewhere"), host=OTHER_HOST)
        self.route("/to-elsewhere", redirect(self.elsewhere_url), host=SERVICE_HOST)
        self.route(REPORT_PATH, no_content(), method="POST")

    def route_dashboard(self, answer):
        """What the program opens on: ANSWER replaces the sample dashboard."""
        self.route(DASHBOARD_PATH, answer, host=SERVICE_HOST)

    def set_feed(self, answer):
        """What the update feed answers: a Response, a callable, or a dict sent as JSON."""
        if isinstance(answer, dict):
            answer = page(json.dumps(answer), "application/json")
        self.route(FEED_PATH, answer, host=SERVICE_HOST)

    def offer_update(self, build, package, version="0.2.7", signature=None, package_answer=None):
        """The feed offers VERSION, whose package URL answers PACKAGE (bytes).

        The package is signed with BUILD's update key unless SIGNATURE is given;
        PACKAGE_ANSWER (a Response or callable) replaces the package's answer.
        """
        signature = signature or build.sign(package)
        self.set_feed(update_offer.manifest(self.package_url, signature, version))
        self.route(update_offer.PACKAGE_PATH,
                   package_answer or page(package, "application/octet-stream"), host=SERVICE_HOST)

    @property
    def package_url(self):
        return self.url(update_offer.PACKAGE_PATH)

    def reports(self):
        """Everything pages sent with report(), oldest first."""
        return [json.loads(r.body) for r in self.requests(REPORT_PATH, method="POST")]

    def wait_for_report(self, timeout=30):
        return json.loads(self.wait_for_request(REPORT_PATH, method="POST", timeout=timeout).body)

    def dashboard_answers(self):
        """What the sample dashboard's buttons got back: [{"command", "ok", "value"}, ...]."""
        return [json.loads(r.body) for r in self.requests(ANSWERS_PATH, method="POST")]
