"""What the benchmark scripts share: the bench build of the program, a virtual
display, the local stand-in for the service, and the memory of a process tree.

The bench build (build-bench/, Release unless VURN_BUILD_TYPE says otherwise)
is the program built for the service on loopback, as the end-to-end builds
are: host vurn.localhost, an HTTPS port chosen once, and a self-signed
certificate built in as the extra trusted one. The display, the throw-away
user and the service are the end-to-end tests' own (tests/e2e/harness,
demo/service.py).
"""
import dataclasses
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from harness import builds  # noqa: E402
from harness.display import Display  # noqa: E402
from harness.program import descendants  # noqa: E402
from harness.user import User  # noqa: E402

HOST = builds.SERVICE_HOST
BUILD_NAME = "build-bench"
service_module = builds.demo_module("service")


@dataclasses.dataclass(frozen=True)
class BenchBuild:
    dir: Path
    port: int
    cert: Path
    key: Path

    def program(self, name):
        """A program of the build: vurn-desktop, or a bench target."""
        return self.dir / "src" / name if name == "vurn-desktop" else self.dir / "bench" / name

    @property
    def dashboard_url(self):
        return f"https://{HOST}:{self.port}/dashboard"


def build(*targets):
    """Configures build-bench and builds TARGETS in it (niced: the machine is shared)."""
    build_dir = ROOT / BUILD_NAME
    certs = build_dir / "certs"
    subprocess.run([ROOT / "tools" / "dev_cert.sh", certs, HOST, f"*.{HOST}"], check=True)
    port = builds._configured_port(BUILD_NAME) or builds._free_port()
    env = dict(os.environ, VURN_BUILD_TYPE=os.environ.get("VURN_BUILD_TYPE", "Release"))
    subprocess.run(
        ["nice", "-n", "10", ROOT / "tools" / "build.sh", BUILD_NAME, "-DVURN_BUILD_TESTS=OFF",
         "-DVURN_BUILD_BENCH=ON", f"-DVURN_SERVICE_HOST={HOST}", f"-DVURN_SERVICE_PORT={port}",
         f"-DVURN_EXTRA_TRUSTED_CERT={certs / 'cert.pem'}", "--", *targets],
        check=True, env=env, stdout=subprocess.DEVNULL)
    return BenchBuild(build_dir, port, certs / "cert.pem", certs / "key.pem")


def start_service(bench_build):
    """The stand-in service on the build's port, with no update on offer."""
    service = service_module.Service(bench_build.port, bench_build.cert, bench_build.key)
    service.route(service_module.FEED_PATH, service_module.no_content(), host=HOST)
    return service.start()


def start_display(log_dir):
    """Xvfb with openbox on a free display number."""
    return Display.start(log_dir)


def new_user(root):
    return User(root)


def wait_for(what, check, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        found = check()
        if found:
            return found
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(interval)


# Process trees and their memory

def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def memory_kib(pid):
    """{"Rss": KiB, "Pss": KiB} of PID, from /proc/PID/smaps_rollup; None when it is gone."""
    try:
        text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    except OSError:
        return None
    values = {}
    for line in text.splitlines():
        name, _, rest = line.partition(":")
        if name in ("Rss", "Pss"):
            values[name] = int(rest.split()[0])
    return values


def tree_memory_kib(pid):
    """The memory of PID and of each descendant: [(pid, name, {"Rss", "Pss"})]."""
    rows = []
    for p in [pid, *descendants(pid)]:
        memory = memory_kib(p)
        if memory:  # kernel threads and processes just gone have none
            rows.append((p, process_name(p), memory))
    return rows


def alive(pid):
    """Whether PID runs (a zombie does not)."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


def end_tree(process, pids, timeout=20):
    """Ends PROCESS (a Popen in a session of its own) and waits until PIDS have all ended.

    The web view's processes end with the program: they are only waited for.
    """
    try:
        os.killpg(process.pid, 15)
    except ProcessLookupError:
        pass
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        process.wait()
    wait_for("the web view's processes to end", lambda: not any(alive(p) for p in pids), timeout)
