#!/usr/bin/python3
"""Saves a large file through save_file and reports the main loop's longest stall.

    bench/save_file_stall.py [--mib 100] [--keep]

Builds build-bench (bench_support.py) with the program with a stall probe
(bench/probes/save_file_stall.cpp), serves a page over HTTPS on loopback that
fetches MIB MiB of random bytes as base64 text and calls save_file with it,
answers the real save dialog with xdotool on a display of its own (Xvfb,
openbox), and checks the written file. The probe prints the longest interval
between its 5 ms main-loop ticks and the peak resident memory while the save
runs. bench/run_all.sh runs it for several sizes.
"""
import argparse
import base64
import hashlib
import json
import os
import random
import re
import select
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import bench_support as support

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


REPORT = re.compile(r"save took (\d+) ms; longest main-loop interval ([\d.]+) ms over (\d+) ticks"
                    r" of 5 ms; peak resident memory (-?\d+) KiB above the (\d+) KiB at the start;"
                    r" most main-thread processor time in one interval ([\d.]+) ms")


# One interval of the probe's list: "LENGTH@END(cpu BUSY)", in ms.
INTERVAL = re.compile(r"([\d.]+)@([\d.]+)\(cpu [\d.]+\)")
# The length from which the probe lists an interval.
LISTED_FROM = re.compile(r"intervals over (\d+) ms")


def xdotool(display, *args):
    return display.run("xdotool", *args, check=False)


def wait_for_dialog(display, timeout=180):
    """The save dialog's window id and the moment the window manager listed it.
    Told by the window manager's list of windows changing, not by polling: a
    search started every few milliseconds would take a processor from the
    program being measured. The moment is the list's change as it arrives,
    before any other program is started to look at the new window: that
    takes tens of milliseconds here. Windows that are there but not shown
    (a dialog built ahead) are not in the list."""
    spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"],
                           env={**os.environ, **display.env}, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    try:
        seen = set()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not select.select([spy.stdout], [], [], 1.0)[0]:
                continue
            line = spy.stdout.readline()
            listed = time.monotonic()
            if not line:
                raise RuntimeError("xprop ended")
            for window in (int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", line)):
                if window in seen:
                    continue
                seen.add(window)
                if xdotool(display, "getwindowname", str(window)).strip() == "Save File":
                    return str(window), listed
        raise TimeoutError("the save dialog did not show")
    finally:
        spy.kill()
        spy.wait()


# The engine's own cost for the same text: the bare engine's page fetches the
# same payload and posts it to the UI process in script messages of 8 Mi
# characters, one after the other (one message of several hundred MiB is more
# than the engine carries), timed in the page from the first post to the last
# reply (bench/baseline/bare_engine.c).
FLOOR_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>floor</title></head>
<body><p id="state">loading</p><script>
"use strict";
(async function () {
  const text = await (await fetch("/payload.b64")).text();
  const sink = window.webkit.messageHandlers.sink;
  const PART = 8 << 20;
  await sink.postMessage("mark");  // also warms the path
  const started = performance.now();
  let length = 0;
  for (let at = 0; at < text.length; at += PART) length += await sink.postMessage(text.slice(at, at + PART));
  const seconds = (performance.now() - started) / 1000;
  const transfer_stall_ms = await sink.postMessage("mark") / 1000;
  // What any way out of the page costs at least: the engine's own encoder
  // turning the text into UTF-8 in parts, into one kept buffer (as the
  // bridge script does), and one copy of the text's size into memory never
  // touched before.
  const ENCODE_PART = 2 << 20;
  const encoded = new Uint8Array(3 * ENCODE_PART);
  const encoder = new TextEncoder();
  let at = performance.now();
  for (let from = 0; from < text.length; from += ENCODE_PART)
    encoder.encodeInto(text.slice(from, from + ENCODE_PART), encoded);
  const encode_seconds = (performance.now() - at) / 1000;
  const encode_stall_ms = await sink.postMessage("mark") / 1000;
  at = performance.now();
  new Uint8Array(text.length).fill(1);
  const fresh_seconds = (performance.now() - at) / 1000;
  await fetch("/bench/result", {method: "POST",
                                body: JSON.stringify({seconds, length, encode_seconds, fresh_seconds,
                                                      transfer_stall_ms, encode_stall_ms})});
})();
</script></body></html>
"""

_payloads = {}


def payload(mib):
    """MIB MiB of random bytes (the same at each call)."""
    if mib not in _payloads:
        _payloads.clear()
        _payloads[mib] = b"".join(random.Random(7).randbytes(1 << 20) for _ in range(mib))
    return _payloads[mib]


def serve_payload(mib, service):
    data = payload(mib)
    service.route("/payload.b64", support.service_module.page(base64.b64encode(data), "text/plain"),
                  host=support.HOST)
    return data


def engine_floor(mib, bench_build, display, service, work):
    """The bare engine's own costs for the page's MIB MiB as base64 text, in
    seconds: handing it to its UI process in script messages ("seconds"),
    encoding it as UTF-8 ("encode_seconds"), writing its size of fresh memory
    once ("fresh_seconds"); and the longest main-loop interval of its UI
    process, in ms, during the first two ("transfer_stall_ms",
    "encode_stall_ms")."""
    serve_payload(mib, service)
    service.route("/dashboard", support.service_module.page(FLOOR_PAGE), host=support.HOST)
    service.route("/bench/result", support.service_module.no_content(), host=support.HOST,
                  method="POST")
    service.clear_requests()
    user = support.new_user(work / f"floor-{mib}-{time.monotonic_ns()}")
    program = subprocess.Popen([bench_build.program("bare_engine"), bench_build.dashboard_url,
                                bench_build.cert, support.HOST], env=user.env(display),
                               cwd=user.home, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        request = service.wait_for_request("/bench/result", method="POST", timeout=600)
    finally:
        support.end_tree(program, support.descendants(program.pid))
        service.clear_requests()
    return json.loads(request.body)


def run(mib, bench_build, display, service, work):
    """One save of MIB MiB; returns its figures (a dict) and prints the probe's report."""
    data = serve_payload(mib, service)
    service.route("/dashboard", support.service_module.page(PAGE), host=support.HOST)
    user = support.new_user(work / f"user-{mib}-{time.monotonic_ns()}")
    target = work / f"saved-{mib}-{time.monotonic_ns()}" / "payload.bin"
    target.parent.mkdir()
    program = subprocess.Popen([bench_build.program("save_file_stall")], env=user.env(display),
                               cwd=user.home, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    pids = []
    try:
        started = time.monotonic()
        first_line = support.wait_for("the first marker", program.stdout.readline, 180).split()
        fetched = int(first_line[-1]) / 1e6
        dialog, dialog_found = wait_for_dialog(display)
        asked = int(support.wait_for("the dialog's request", program.stdout.readline,
                                     60).split()[-1]) / 1e6
        pids = support.descendants(program.pid)
        # Typed as the user would: into the focused name box.
        xdotool(display, "windowactivate", dialog)
        time.sleep(0.5)
        xdotool(display, "key", "ctrl+a")
        xdotool(display, "type", "--delay", "5", str(target))
        xdotool(display, "key", "Return")
        report = support.wait_for("the report", program.stdout.readline, 180).strip()
        print(report)
        intervals = program.stdout.readline().strip()
        print(intervals)
        support.wait_for("the whole file",
                         lambda: target.exists() and target.stat().st_size == len(data), 60)
        same = hashlib.sha256(target.read_bytes()).digest() == hashlib.sha256(data).digest()
        print(f"{mib} MiB written to {target}: {'identical' if same else 'DIFFERENT'}")
    finally:
        support.end_tree(program, pids)
        service.clear_requests()
        shutil.rmtree(target.parent, ignore_errors=True)
    found = REPORT.search(report)
    if not found or not same:
        raise RuntimeError(f"the save of {mib} MiB went wrong: {report}")
    call_to_dialog_s = dialog_found - fetched
    # The stalls before the dialog was found are the transfer's and the
    # command's; later ones come with the dialog over the window (shown,
    # typed into, closed), as with a save of any size.
    before_dialog = [float(length) for length, end in INTERVAL.findall(intervals)
                     if float(end) <= call_to_dialog_s * 1000]
    # None listed: none was longer than the probe lists.
    listed_from = float(LISTED_FROM.search(intervals)[1])
    return {"to_payload_s": fetched - started, "call_to_dialog_s": call_to_dialog_s,
            "call_to_request_s": asked - fetched, "dialog_start_s": dialog_found - asked,
            "save_ms": int(found[1]), "stall_ms": float(found[2]),
            "stall_to_dialog_ms": max(before_dialog, default=listed_from),
            "peak_kib": int(found[4]), "start_kib": int(found[5]), "busy_ms": float(found[6])}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mib", type=int, default=100)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    bench_build = support.build("save_file_stall")
    work = Path(tempfile.mkdtemp(prefix="vurn-stall-"))
    display = support.start_display(work / "display")
    service = support.start_service(bench_build)
    try:
        figures = run(args.mib, bench_build, display, service, work)
        print(f"the page had its payload after {figures['to_payload_s']:.1f} s, "
              f"the save dialog was there {figures['call_to_dialog_s']:.2f} s after its call "
              f"(asked for after {figures['call_to_request_s']:.2f} s); "
              f"longest main-loop stall before it {figures['stall_to_dialog_ms']:.1f} ms")
    finally:
        service.stop()
        display.stop()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
