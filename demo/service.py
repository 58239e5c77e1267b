#!/usr/bin/env python3
"""A small stand-in for the Vurn web service, on loopback.

It answers HTTPS (and, if asked, plain HTTP on a second port) from a route
table keyed by method, host and path, and records every request it receives.
The demo runs it as a program; the end-to-end tests import it and change the
routes while it runs.

    demo/service.py --cert CERT --key KEY [--port 18443] [--host vurn.localhost] [--offer-update]
"""
import argparse
import dataclasses
import http.server
import json
import pathlib
import signal
import socket
import ssl
import sys
import threading
import urllib.parse

DASHBOARD_DIR = pathlib.Path(__file__).resolve().parent / "dashboard"
DASHBOARD_FILE = DASHBOARD_DIR / "index.html"
DASHBOARD_PATH = "/dashboard"
FEED_PATH = "/downloads/desktop/latest.json"
ANSWERS_PATH = "/dashboard/answers"


@dataclasses.dataclass(frozen=True)
class Request:
    method: str
    scheme: str  # "https" or "http"
    host: str  # the Host header without the port, lower case
    port: int  # the port the request arrived on
    path: str  # path and query, as sent
    headers: dict  # lower-case name -> value
    body: bytes

    @property
    def route_path(self):
        return urllib.parse.urlsplit(self.path).path


@dataclasses.dataclass
class Response:
    status: int = 200
    # Bytes, or an iterable of bytes sent piece by piece as it yields them and
    # followed by the end of the connection; such a body is sent with the
    # Content-Length of the headers, so one that yields less is cut short.
    body: bytes = b""
    headers: dict = dataclasses.field(default_factory=dict)


def page(body, content_type="text/html; charset=utf-8"):
    if isinstance(body, str):
        body = body.encode()
    return Response(200, body, {"Content-Type": content_type, "Cache-Control": "no-store"})


def redirect(location, status=302):
    return Response(status, b"", {"Location": location})


def no_content():
    return Response(204)


def not_found():
    return Response(404, b"not found\n", {"Content-Type": "text/plain"})


def hang_up():
    """No answer at all: the connection is closed, as if the server could not be reached."""
    return Response(status=0)


class Service:
    """Route table, request log and the listening servers.

    A route's answer is a Response, or a callable that takes the Request and
    returns one. Routes and the log may be changed from any thread.
    """

    def __init__(self, https_port, cert, key, http_port=None, verbose=False):
        self._tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        self._tls.load_cert_chain(cert, key)
        self._wanted = [("https", https_port)]
        if http_port is not None:
            self._wanted.append(("http", http_port))
        self._ports = {}
        self._servers = []
        self._routes = {}
        self._log = []
        self._lock = threading.Lock()
        self._arrived = threading.Condition(self._lock)
        self.verbose = verbose

    # Routes

    def route(self, path, answer, host=None, method="GET"):
        """Answers METHOD requests for PATH on HOST (any host when None)."""
        with self._lock:
            self._routes[(method, host, path)] = answer

    def clear_routes(self):
        with self._lock:
            self._routes.clear()

    def _answer(self, request):
        with self._lock:
            answer = self._routes.get((request.method, request.host, request.route_path))
            if answer is None:
                answer = self._routes.get((request.method, None, request.route_path))
        if answer is None:
            return not_found()
        return answer(request) if callable(answer) else answer

    # Request log

    def requests(self, path=None, host=None, method=None):
        """The recorded requests, oldest first; PATH matches without the query."""
        with self._lock:
            return self._matching(path, host, method)

    def wait_for_request(self, path=None, host=None, method=None, timeout=30):
        """The first recorded request that matches, waiting up to TIMEOUT seconds."""
        with self._arrived:
            found = self._arrived.wait_for(lambda: self._matching(path, host, method), timeout)
            if not found:
                seen = [f"{r.method} {r.host}{r.path}" for r in self._log] or "nothing"
                raise TimeoutError(f"no {method or 'request'} for {host or '*'}{path or ''}"
                                   f" within {timeout} s; saw {seen}")
            return found[0]

    def clear_requests(self):
        with self._lock:
            self._log.clear()

    def _record(self, request):
        with self._arrived:
            self._log.append(request)
            self._arrived.notify_all()
        if self.verbose:
            print(f"{request.method} {request.scheme}://{request.host}:{request.port}{request.path}",
                  flush=True)

    def _matching(self, path, host, method):
        # The caller holds the lock.
        return [r for r in self._log
                if (path is None or r.route_path == path)
                and (host is None or r.host == host)
                and (method is None or r.method == method)]

    # Servers

    def port(self, scheme="https"):
        return self._ports[scheme]

    def start(self):
        for scheme, port in self._wanted:
            for family, address in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
                server = _open_server(self, scheme, family, address, self._ports.get(scheme, port))
                if server is None:
                    continue
                self._ports[scheme] = server.server_address[1]
                self._servers.append(server)
                threading.Thread(target=server.serve_forever, daemon=True,
                                 name=f"service-{scheme}-{address}").start()
            if scheme not in self._ports:
                raise OSError(f"cannot listen for {scheme} on port {port} of loopback")
        return self

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()




def _open_server(service, scheme, family, address, port):
    """A server on ADDRESS:PORT, or None when this loopback address is missing."""
    try:
        return _Server(service, scheme, family, (address, port))
    except OSError:
        if family == socket.AF_INET6:
            return None  # no IPv6 loopback here: IPv4 alone will do
        raise


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, service, scheme, family, address):
        self.service = service
        self.scheme = scheme
        self.address_family = family
        super().__init__(address, _Handler)

    def server_bind(self):
        # Skips HTTPServer's reverse name look-up of the address.
        if self.address_family == socket.AF_INET6:
            self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        super(http.server.HTTPServer, self).server_bind()
        self.server_name, self.server_port = self.server_address[:2]

    def finish_request(self, request, client_address):
        # The TLS handshake runs here, on the connection's own thread, so a
        # slow or failing client does not hold up the others.
        if self.scheme != "https":
            return super().finish_request(request, client_address)
        request.settimeout(30)
        with self.service._tls.wrap_socket(request, server_side=True) as tls:
            super().finish_request(tls, client_address)

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, (ssl.SSLZeroReturnError, ssl.SSLEOFError, ConnectionError, TimeoutError)):
            return  # the client went away (or only checked that the port is open)
        if self.service.verbose or not isinstance(error, ssl.SSLError):
            print(f"service: {self.scheme} connection failed: {error!r}", file=sys.stderr)


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "vurn-service"

    def do_GET(self):
        length = int(self.headers.get("Content-Length") or 0)
        request = Request(
            method=self.command,
            scheme=self.server.scheme,
            host=_host_name(self.headers.get("Host", "")),
            port=self.server.server_address[1],
            path=self.path,
            headers=_header_dict(self.headers),
            body=self.rfile.read(length) if length else b"",
        )
        self.server.service._record(request)
        response = self.server.service._answer(request)
        if not response.status:
            self.close_connection = True
            return
        self.send_response(response.status)
        for name, value in response.headers.items():
            self.send_header(name, value)
        streamed = not isinstance(response.body, bytes)
        if response.status not in (204, 304) and not streamed:
            self.send_header("Content-Length", str(len(response.body)))
        self.end_headers()
        if self.command == "HEAD" or response.status in (204, 304):
            return
        if not streamed:
            self.wfile.write(response.body)
            return
        self.close_connection = True
        for piece in response.body:
            self.wfile.write(piece)
            self.wfile.flush()

    do_HEAD = do_POST = do_PUT = do_DELETE = do_OPTIONS = do_GET

    def log_message(self, format, *args):
        pass  # the service records requests itself


def _host_name(host_header):
    host = host_header.strip().lower()
    if host.startswith("["):
        return host[1:host.find("]")]
    return host.rsplit(":", 1)[0] if ":" in host else host


def _header_dict(headers):
    result = {}
    for name, value in headers.items():
        name = name.lower()
        result[name] = f"{result[name]}, {value}" if name in result else value
    return result


def sample_file(name, content_type):
    """A file of the sample dashboard, read at each request."""
    return lambda _: page((DASHBOARD_DIR / name).read_bytes(), content_type)


def add_sample_routes(service, host):
    """The sample dashboard and the update feed (no update on offer) on HOST, and
    the help pages on its subdomain docs.HOST."""
    html, script = "text/html; charset=utf-8", "text/javascript; charset=utf-8"
    service.route(DASHBOARD_PATH, sample_file("index.html", html), host=host)
    service.route(DASHBOARD_PATH + "/dashboard.js", sample_file("dashboard.js", script), host=host)
    service.route("/", sample_file("docs.html", html), host="docs." + host)
    service.route("/docs.js", sample_file("docs.js", script), host="docs." + host)
    service.route(ANSWERS_PATH, no_content(), host=host, method="POST")
    service.route(FEED_PATH, no_content(), host=host)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cert", required=True, help="PEM certificate for the host")
    parser.add_argument("--key", required=True, help="PEM private key of the certificate")
    parser.add_argument("--host", default="vurn.localhost", help="the service host name")
    parser.add_argument("--port", type=int, default=18443, help="the HTTPS port")
    parser.add_argument("--offer-update", action="store_true",
                        help="offer the signed sample update 0.2.7 on the update feed")
    args = parser.parse_args()

    service = Service(args.port, args.cert, args.key, verbose=True)
    add_sample_routes(service, args.host)
    if args.offer_update:
        import update_offer  # beside this script; makes the demo key on first use

        manifest, package = update_offer.sample_offer(f"https://{args.host}:{args.port}")
        service.route(FEED_PATH, page(json.dumps(manifest), "application/json"), host=args.host)
        service.route(update_offer.PACKAGE_PATH, page(package, "application/octet-stream"),
                      host=args.host)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with service:
        print(f"service: https://{args.host}:{service.port()}{DASHBOARD_PATH}", flush=True)
        try:
            threading.Event().wait()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
