#!/usr/bin/python3
"""Saves a large file through save_file and reports the main loop's longest stall.

    bench/save_file_stall.py [--mib 100] [--display :66] [--keep]

Builds build-bench (the program with a stall probe, bench/save_file_stall/),
serves a page over HTTPS on loopback that fetches MIB MiB of random bytes as
base64 text and calls save_file with it, answers the real save dialog with
xdotool, and checks the written file. The probe prints the longest interval
between its 5 ms main-loop ticks and the peak resident memory while the save
runs. Needs Xvfb, openbox, xdotool and openssl.
"""
import argparse
import base64
import hashlib
import http.server
import os
import random
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
HOST = "vurn.localhost"

PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>save_file bench</title></head>
<body><p id="state">loading</p><script>
"use strict";
(async function () {
  const state = document.getElementById("state");
  const text = await (await fetch("/payload.b64")).text();
  state.textContent = "saving " + text.length + " characters";
  const invoke = window.vurnDesktop.invoke;
  await invoke("plugin:app|version");
  let answer;
  try {
    answer = await invoke("save_file", {defaultName: "payload", extension: "bin", dataBase64: text});
  } catch (e) {
    answer = "error: " + e;
  }
  await invoke("plugin:app|version");
  state.textContent = "answer: " + JSON.stringify(answer);
})();
</script></body></html>
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_cert(folder):
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "30", "-subj", f"/CN={HOST}", "-addext", f"subjectAltName=DNS:{HOST}",
         "-keyout", folder / "key.pem", "-out", folder / "cert.pem"],
        check=True, capture_output=True)


def build(build_dir, port, cert):
    subprocess.run(
        ["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         "-DVURN_BUILD_TESTS=OFF", "-DVURN_BUILD_BENCH=ON", f"-DVURN_SERVICE_HOST={HOST}",
         f"-DVURN_SERVICE_PORT={port}", f"-DVURN_EXTRA_TRUSTED_CERT={cert}"],
        check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", build_dir, "-j2", "save_file_stall"], check=True,
                   stdout=subprocess.DEVNULL)


def serve(port, folder, payload):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body, kind = (payload, "text/plain") if self.path == "/payload.b64" else (
                PAGE.encode(), "text/html; charset=utf-8")
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(folder / "cert.pem", folder / "key.pem")
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wait_for(what, check, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}")


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mib", type=int, default=100)
    parser.add_argument("--display", default=":66")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    work = Path(tempfile.mkdtemp(prefix="vurn-stall-"))
    build_dir = ROOT / "build-bench"
    cert_dir = build_dir / "bench-cert"
    if not (cert_dir / "cert.pem").exists():
        cert_dir.mkdir(parents=True, exist_ok=True)
        make_cert(cert_dir)
    port_file = build_dir / "bench-port"
    port = int(port_file.read_text()) if port_file.exists() else free_port()
    build(build_dir, port, cert_dir / "cert.pem")
    port_file.write_text(str(port))

    source = random.Random(7)
    data = b"".join(source.randbytes(1 << 20) for _ in range(args.mib))
    server = serve(port, cert_dir, base64.b64encode(data))

    env = dict(os.environ, DISPLAY=args.display, HOME=str(work / "home"),
               XDG_CONFIG_HOME=str(work / "config"), XDG_DATA_HOME=str(work / "data"),
               XDG_CACHE_HOME=str(work / "cache"), NO_AT_BRIDGE="1")
    for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        Path(env[key]).mkdir(parents=True, exist_ok=True)
    processes = []
    if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode != 0:
        processes.append(subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1920x1080x24"],
                                          stderr=subprocess.DEVNULL))
        wait_for("Xvfb", lambda: subprocess.run(["xdpyinfo"], env=env,
                                                capture_output=True).returncode == 0, 10)
        processes.append(subprocess.Popen(["openbox"], env=env, stderr=subprocess.DEVNULL))
    target = work / "saved" / "payload.bin"
    target.parent.mkdir()
    program = subprocess.Popen([build_dir / "bench" / "save_file_stall"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        started = time.monotonic()
        dialog = wait_for("the save dialog",
                          lambda: xdotool(env, "search", "--name", "^Save File$").split(), 120)[0]
        print(f"save dialog found after {time.monotonic() - started:.1f} s")
        # Typed as the user would: into the focused name box.
        xdotool(env, "windowactivate", dialog)
        time.sleep(0.5)
        xdotool(env, "key", "ctrl+a")
        xdotool(env, "type", "--delay", "5", str(target))
        xdotool(env, "key", "Return")
        print(wait_for("the report", program.stdout.readline, 120).strip())
        print(program.stdout.readline().strip())
        wait_for("the whole file", lambda: target.exists() and target.stat().st_size == len(data), 60)
        same = hashlib.sha256(target.read_bytes()).digest() == hashlib.sha256(data).digest()
        print(f"{args.mib} MiB written to {target}: {'identical' if same else 'DIFFERENT'}")
    finally:
        program.terminate()
        program.wait(10)
        for p in reversed(processes):
            p.terminate()
        server.shutdown()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
