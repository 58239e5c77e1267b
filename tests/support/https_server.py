#!/usr/bin/env python3
"""A small HTTPS (or plain HTTP) server for the updater's tests.

Routes are read from a JSON file at every request, so a test can change them
between requests: {"/path": {"status": 200, "headers": [["Name", "value"]],
"body": "text" | "body_file": "/path", "content_length": "auto" | "none" |
"<raw value>", "delay": seconds, "stream": bytes, "stream_pause": seconds,
"after_body": "close" | "stall" | "reset"}}. "stream" bytes (-1: without end)
follow the body in parts of 64 KiB, "stream_pause" seconds apart; then the
connection closes, or is held open without a word ("stall"), or is reset.
Unknown paths answer 404. Every request is
appended to the log file as one JSON line: {"path": ..., "headers": {...}},
with lower-case header names and the values of a repeated name joined by ", ".
Prints the port on the first line of standard output once it listens.
"""
import argparse
import json
import socket
import struct
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STREAM_PART = 64 * 1024
# Longer than any test waits; the server ends with its test suite.
STALL_SECONDS = 600


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def do_GET(self):
            headers = {}
            for name, value in self.headers.items():
                name = name.lower()
                headers[name] = f"{headers[name]}, {value}" if name in headers else value
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"path": self.path, "headers": headers}) + "\n")
            with open(args.routes, encoding="utf-8") as f:
                routes = json.load(f)
            route = routes.get(self.path.split("?")[0], {"status": 404})
            time.sleep(route.get("delay", 0))
            if "body_file" in route:
                with open(route["body_file"], "rb") as f:
                    body = f.read()
            else:
                body = route.get("body", "").encode("utf-8")
            self.send_response(route.get("status", 200))
            for name, value in route.get("headers", []):
                self.send_header(name, value)
            length = route.get("content_length", "auto")
            if length == "auto":
                self.send_header("Content-Length", str(len(body)))
            elif length != "none":
                self.send_header("Content-Length", length)
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                self.wfile.write(body)
                self.stream(route.get("stream", 0), route.get("stream_pause", 0))
                after = route.get("after_body", "close")
                if after == "stall":
                    time.sleep(STALL_SECONDS)
                elif after == "reset":
                    # Linger with no time: the close sends a reset.
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                               struct.pack("ii", 1, 0))
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True

        def stream(self, total, pause):
            part = b"x" * STREAM_PART
            sent = 0
            while total < 0 or sent < total:
                size = STREAM_PART if total < 0 else min(STREAM_PART, total - sent)
                self.wfile.write(part[:size])
                sent += size
                time.sleep(pause)

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
