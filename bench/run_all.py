#!/usr/bin/python3
"""Runs every benchmark and prints one table; bench/run_all.sh is the way in.

    bench/run_all.sh [--runs 5] [--calls 10000] [--only NAME...] [--save-mib 16 64 256]

NAME: startup, bridge, save, base64, minisign, policy. The program is held up
against the bare engine (bench/baseline/bare_engine.c) on one display, run by
run, alternately, and each figure is the median of RUNS runs. The bridge's
round trip is also held up against the engine's own script message on the
program's page (bench/probes/round_trip_probe.cpp), call by call alternately.
"""
import argparse
import base64
import json
import os
import random
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

import bench_support as support
import save_file_stall

PAGE_DIR = Path(__file__).resolve().parent / "page"
TARGETS = ("vurn-desktop", "startup_probe", "round_trip_probe", "bare_engine", "save_file_stall",
           "base64_bench", "minisign_bench", "policy_bench")
ALL = ("startup", "bridge", "save", "base64", "minisign", "policy")
# The programs held side by side: the program, the bare engine, and the bare
# engine set up with the program's engine settings (sandbox, own profile).
WHO = ("program", "baseline", "engine-as-program")


class Table:
    """Rows of: figure, target, program, baseline, ratio (program / baseline), result."""

    def __init__(self):
        self.rows = []

    def add(self, figure, program, baseline=None, unit="", limit=None, lower_better=True,
            digits=1, at_most=None):
        """LIMIT: the highest ratio allowed (for figures where lower is better);
        AT_MOST: the highest value allowed, in UNIT."""
        ratio = None
        if program is not None and baseline:
            ratio = program / baseline if lower_better else baseline / program
        fmt = (lambda v: "—" if v is None else f"{v:,.{digits}f} {unit}".strip())
        result, target = "", "—"
        if limit is not None:
            result = "pass" if ratio is not None and ratio <= limit else "FAIL"
            target = f"≤ {limit:.2f}×"
        elif at_most is not None:
            result = "pass" if program is not None and program <= at_most else "FAIL"
            target = f"≤ {fmt(at_most)}"
        self.rows.append([figure, target, fmt(program), fmt(baseline),
                          "—" if ratio is None else f"{ratio:.2f}×", result])

    def print(self):
        header = ["figure", "target", "program", "baseline", "ratio", "result"]
        widths = [max(len(str(r[i])) for r in [header, *self.rows]) for i in range(len(header))]
        line = lambda cells: "| " + " | ".join(  # noqa: E731
            str(c).ljust(w) if i == 0 else str(c).rjust(w) for i, (c, w) in
            enumerate(zip(cells, widths))) + " |"
        print(line(header))
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for row in self.rows:
            print(line(row))

    @property
    def failed(self):
        return any(row[-1] == "FAIL" for row in self.rows)


def log(text):
    print(text, file=sys.stderr, flush=True)


def read_until_ready(process, timeout):
    """{milestone: seconds} from PROCESS's standard output (a bytes pipe) up to its
    "ready" line, in g_get_monotonic_time's clock (time.monotonic's)."""
    selector = selectors.DefaultSelector()
    selector.register(process.stdout, selectors.EVENT_READ)
    deadline = time.monotonic() + timeout
    data = b""
    while not data.startswith(b"ready ") and b"\nready " not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not selector.select(left):
            raise TimeoutError("the program did not report ready in time")
        chunk = os.read(process.stdout.fileno(), 4096)
        if not chunk:
            raise RuntimeError(f"the program ended ({process.wait()}) before it was ready")
        data += chunk
    marks = {}
    for line in data.decode().splitlines():
        words = line.split()
        if words and words[0] == "at" and len(words) == 3:
            marks.setdefault(words[1], int(words[2]) / 1e6)
        elif words and words[0] == "ready" and len(words) == 2:
            marks["ready"] = int(words[1]) / 1e6
            return marks
    raise RuntimeError("the program's ready line was cut short")


class Bench:
    def __init__(self, args, bench_build, display, service, work):
        self.args = args
        self.build = bench_build
        self.display = display
        self.service = service
        self.work = work
        # One user each, kept over the runs: a warm start with a profile in place.
        self.users = {who: support.new_user(work / who) for who in WHO}

    def command(self, who, probe):
        if who != "program":
            return [self.build.program("bare_engine"),
                    *(["--as-program"] if who == "engine-as-program" else []),
                    self.build.dashboard_url, self.build.cert, support.HOST]
        return [self.build.program(probe or "vurn-desktop")]

    def launch(self, who, probe):
        user = self.users[who]
        log_file = open(user.root / f"{who}.stderr", "ab")
        try:
            return subprocess.Popen(self.command(who, probe), env=user.env(self.display),
                                    cwd=user.home, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=log_file,
                                    start_new_session=True)
        finally:
            log_file.close()

    def serve_page(self, mode):
        page = (PAGE_DIR / "dashboard.html").read_text()
        if mode == "round_trip":
            page = page.replace("<!--BENCH-->", '<script src="/bench/round_trip.js"></script>')
            script = (PAGE_DIR / "round_trip.js").read_text().replace(
                "@CALLS@", str(self.args.calls))
            self.service.route("/bench/round_trip.js",
                               support.service_module.page(script, "text/javascript"),
                               host=support.HOST)
        response = support.service_module.page(page)
        # Cross-origin isolated: only then does performance.now() step finer than 1 ms.
        response.headers.update({"Cross-Origin-Opener-Policy": "same-origin",
                                 "Cross-Origin-Embedder-Policy": "require-corp"})
        self.service.route("/dashboard", response, host=support.HOST)
        self.service.route("/bench/result", support.service_module.no_content(),
                           host=support.HOST, method="POST")

    def alternate(self, measure, whos=("program", "baseline")):
        """{who: [...]}: RUNS runs of each of WHOS, one after the other, the order
        turning by one at each round."""
        found = {who: [] for who in whos}
        for run in range(self.args.runs):
            for i in range(len(whos)):
                who = whos[(run + i) % len(whos)]
                found[who].append(measure(who))
        return found

    # Start-up

    def start_once(self, who):
        started = time.monotonic()
        process = self.launch(who, probe="startup_probe")
        pids = []
        try:
            marks = read_until_ready(process, 60)
            rows = support.tree_memory_kib(process.pid)
            pids = [pid for pid, _, _ in rows[1:]]
        finally:
            support.end_tree(process, pids or support.descendants(process.pid))
        own = rows[0][2]
        return {"ms": (marks["ready"] - started) * 1000,
                "marks": {name: (at - started) * 1000 for name, at in marks.items()},
                "pss_all": sum(m["Pss"] for _, _, m in rows) / 1024,
                "rss_all": sum(m["Rss"] for _, _, m in rows) / 1024,
                "pss_own": own["Pss"] / 1024, "rss_own": own["Rss"] / 1024,
                "processes": sorted(name for _, name, _ in rows)}

    def startup(self, table):
        self.serve_page("startup")
        for who in WHO:
            self.start_once(who)  # the first start fills caches and the profile
        found = self.alternate(self.start_once, WHO)
        med = {who: {key: statistics.median(run[key] for run in runs)
                     for key in ("ms", "pss_all", "rss_all", "pss_own", "rss_own")}
               for who, runs in found.items()}
        for who, runs in found.items():
            log(f"start-up, {who}: " + ", ".join(f"{r['ms']:.0f} ms" for r in runs)
                + f"; processes: {' '.join(runs[-1]['processes'])}")
            milestones = runs[0]["marks"].keys()
            log("  milestones (median ms): " + ", ".join(
                f"{name} {statistics.median(r['marks'][name] for r in runs):.0f}"
                for name in milestones if all(name in r["marks"] for r in runs)))
        p, b, s = med["program"], med["baseline"], med["engine-as-program"]
        table.add("start-up: to page loaded and window shown", p["ms"], b["ms"], "ms", 1.05, digits=0)
        table.add("start-up PSS, all processes", p["pss_all"], b["pss_all"], "MiB", 1.05)
        table.add("start-up time vs engine with program's settings", p["ms"], s["ms"], "ms",
                  digits=0)
        table.add("start-up PSS vs engine with program's settings", p["pss_all"], s["pss_all"],
                  "MiB")
        table.add("start-up RSS, all processes", p["rss_all"], b["rss_all"], "MiB")
        table.add("start-up PSS, program process", p["pss_own"], b["pss_own"], "MiB")
        table.add("start-up RSS, program process", p["rss_own"], b["rss_own"], "MiB")

    # Bridge round trip

    def round_trip_once(self, who):
        self.service.clear_requests()
        process = self.launch(who, probe="round_trip_probe")
        try:
            request = self.service.wait_for_request("/bench/result", method="POST",
                                                    timeout=600)
        finally:
            support.end_tree(process, support.descendants(process.pid))
        return json.loads(request.body)

    def bridge(self, table):
        self.serve_page("round_trip")
        found = self.alternate(self.round_trip_once)
        resolution = max(r["resolution_ms"] for runs in found.values() for r in runs)

        def med(who, way, key):
            return statistics.median(run[way][key] for run in found[who])

        def alternately(way, key):
            return statistics.median(run["alternately"][way][key] for run in found["program"])

        def log_runs(label, runs):
            def each(key):
                return ", ".join(f"{run[key] * 1000:.0f}" for run in runs)
            log(f"round trip, {label}: medians {each('median_ms')} µs"
                f" (in timer steps {each('median_step_ms')}); p99 {each('p99_ms')} µs"
                f" (in timer steps {each('p99_step_ms')})")

        for who, way in (("program", "bridge"), ("baseline", "message"), ("baseline", "scheme"),
                         ("baseline", "scheme_xhr"), ("program", "message")):
            log_runs(f"{way} ({who})", [run[way] for run in found[who]])
        for way in ("bridge", "message"):
            log_runs(f"{way} (program, alternately)",
                     [run["alternately"][way] for run in found["program"]])
        us = lambda who, way, key: med(who, way, key) * 1000  # noqa: E731
        calls = self.args.calls
        table.add(f"bridge round trip median ({calls:,} calls) vs script message",
                  us("program", "bridge", "median_ms"), us("baseline", "message", "median_ms"),
                  "µs", 1.10, digits=0)
        table.add("bridge round trip p99 vs script message", us("program", "bridge", "p99_ms"),
                  us("baseline", "message", "p99_ms"), "µs", 1.10, digits=0)
        table.add("same page, alternately: bridge median vs script message",
                  alternately("bridge", "median_ms") * 1000,
                  alternately("message", "median_ms") * 1000, "µs", 1.10, digits=0)
        table.add("same page, alternately: bridge p99 vs script message",
                  alternately("bridge", "p99_ms") * 1000, alternately("message", "p99_ms") * 1000,
                  "µs", 1.10, digits=0)
        table.add("bridge round trip mean vs script message", us("program", "bridge", "mean_ms"),
                  us("baseline", "message", "mean_ms"), "µs", digits=0)
        table.add("bridge round trip median vs bare URI-scheme POST",
                  us("program", "bridge", "median_ms"), us("baseline", "scheme", "median_ms"),
                  "µs", digits=0)
        table.add("(page timer resolution)", resolution * 1000, None, "µs", digits=0)

    # Large saves

    def save(self, table):
        """Each size: RUNS saves through the program, alternating with the bare
        engine handing the same text to its UI process (the engine's floor)."""
        for mib in self.args.save_mib:
            def measure(who):
                if who == "program":
                    return save_file_stall.run(mib, self.build, self.display, self.service,
                                               self.work)
                return save_file_stall.engine_floor(mib, self.build, self.display, self.service,
                                                    self.work)
            found = self.alternate(measure)
            saves, engine = found["program"], found["baseline"]
            floors = [f["seconds"] for f in engine]
            med = lambda key: statistics.median(f[key] for f in saves)  # noqa: E731
            log(f"save {mib} MiB: call to dialog " +
                ", ".join(f"{f['call_to_dialog_s']:.2f}" for f in saves) + " s; engine floor " +
                ", ".join(f"{f:.2f}" for f in floors) + " s; stall to dialog/whole " +
                ", ".join(f"{f['stall_to_dialog_ms']:.1f}/{f['stall_ms']:.1f}" for f in saves) +
                " ms; peak " +
                ", ".join(f"{f['peak_kib'] / 1024:.0f}" for f in saves) + " MiB")
            table.add(f"save {mib} MiB: call to dialog vs engine's own transfer of the text",
                      med("call_to_dialog_s"), statistics.median(floors), "s", digits=2,
                      at_most=0.85 if mib == 256 else None)
            table.add(f"save {mib} MiB: of that, call to the dialog's request",
                      med("call_to_request_s"), None, "s", digits=2)
            table.add(f"save {mib} MiB: of that, the dialog's own start (request to shown)",
                      med("dialog_start_s"), None, "s", digits=2)
            # The engine's own floor for the same text, in the baseline column.
            table.add(f"save {mib} MiB: (engine: UTF-8 encoding of the text)", None,
                      statistics.median(f["encode_seconds"] for f in engine), "s", digits=2)
            table.add(f"save {mib} MiB: (engine: the text's size of fresh memory written once)",
                      None, statistics.median(f["fresh_seconds"] for f in engine), "s", digits=2)
            table.add(f"save {mib} MiB: peak memory above start vs the file",
                      med("peak_kib") / 1024, mib, "MiB", 1.5 if mib == 256 else None, digits=0)
            table.add(f"save {mib} MiB: longest main-loop stall, call to dialog",
                      med("stall_to_dialog_ms"), None, "ms", at_most=16 if mib == 256 else None)
            # The engine's own stalls, measured the same way: while it hands
            # the text over, and while its page only encodes it.
            table.add(f"save {mib} MiB: (engine: longest stall, its own transfer)", None,
                      statistics.median(f["transfer_stall_ms"] for f in engine), "ms")
            table.add(f"save {mib} MiB: (engine: longest stall, the page encoding only)", None,
                      statistics.median(f["encode_stall_ms"] for f in engine), "ms")
            # With the dialog shown over the window, typed into and closed:
            # the same for a save of any size.
            table.add(f"save {mib} MiB: longest main-loop stall, dialog included",
                      med("stall_ms"), None, "ms")
            # What of a stall is the program's own work, not a wait for a
            # processor on a busy machine.
            table.add(f"save {mib} MiB: most main-thread processor time in one stall",
                      med("busy_ms"), None, "ms")

    # Codec, verification and policy micro-benchmarks

    def google_benchmark(self, name, *options):
        out = subprocess.run([self.build.program(name), "--benchmark_format=json", *options],
                             check=True, capture_output=True, text=True).stdout
        return json.loads(out)["benchmarks"]

    def google_benchmark_medians(self, name):
        """{benchmark: (median real time, unit)} over RUNS repetitions, randomly interleaved."""
        rows = self.google_benchmark(
            name, f"--benchmark_repetitions={self.args.runs}",
            "--benchmark_enable_random_interleaving=true")
        listed = subprocess.run([self.build.program(name), "--benchmark_list_tests"], check=True,
                                capture_output=True, text=True).stdout.split()
        times = {name: ([], "") for name in listed}  # in the order of the source
        for b in rows:
            if b.get("run_type") == "iteration":
                values, _ = times.get(b["run_name"], ([], ""))
                times[b["run_name"]] = (values + [b["real_time"]], b["time_unit"])
        return {name: (statistics.median(values), unit) for name, (values, unit) in times.items()}

    def base64(self, table):
        # The same text as base64_bench decodes: 64 MiB of random bytes, without line breaks.
        text_file = self.work / "payload.b64"
        text_file.write_bytes(base64.b64encode(random.Random(1).randbytes(64 << 20)))
        size = text_file.stat().st_size
        ours, theirs = [], []
        for _ in range(self.args.runs):
            for b in self.google_benchmark("base64_bench"):
                ours.append(b["bytes_per_second"] / 1e9)
            with open(text_file, "rb") as source:
                started = time.monotonic()
                subprocess.run(["base64", "-d"], stdin=source, stdout=subprocess.DEVNULL,
                               check=True)
                theirs.append(size / (time.monotonic() - started) / 1e9)
        table.add("base64 decode, 64 MiB of data vs `base64 -d`", statistics.median(ours),
                  statistics.median(theirs), "GB/s", lower_better=False, digits=2)

    def minisign(self, table):
        medians = self.google_benchmark_medians("minisign_bench")
        for legacy, label in ((0, "verify 200 MiB package"), (1, "verify 200 MiB package, legacy")):
            ours, _ = medians[f"VerifyInMemory/legacy:{legacy}/iterations:5/real_time"]
            theirs, _ = medians[f"MinisignToolVerify/legacy:{legacy}/iterations:5/real_time"]
            table.add(f"{label} vs `minisign -V`", ours, theirs, "ms", digits=0)

    def policy(self, table):
        for name, (median, unit) in self.google_benchmark_medians("policy_bench").items():
            table.add(f"policy: {name.removeprefix('BM_')}", median, None, unit, digits=0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--only", nargs="+", choices=ALL, default=list(ALL))
    parser.add_argument("--save-mib", type=int, nargs="+", default=[16, 64, 256])
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    log("building build-bench …")
    bench_build = support.build(*TARGETS)
    work = Path(tempfile.mkdtemp(prefix="vurn-bench-"))
    display = service = None
    table = Table()
    try:
        display = support.start_display(work / "display")
        service = support.start_service(bench_build)
        bench = Bench(args, bench_build, display, service, work)
        for name in ALL:
            if name in args.only:
                log(f"running {name} …")
                try:
                    getattr(bench, name)(table)
                except Exception:
                    traceback.print_exc()
                    table.add(f"{name}: the benchmark failed", None, unit="")
                    table.rows[-1][-1] = "FAIL"
    finally:
        if service:
            service.stop()
        if display:
            display.stop()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print()
    print(f"Medians of {args.runs} runs; ratio = program / baseline in time or memory "
          f"(lower is better).")
    table.print()
    return 1 if table.failed else 0


if __name__ == "__main__":
    sys.exit(main())
