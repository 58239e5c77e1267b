"""The builds of the program that the end-to-end tests run.

Each variant is a build directory of the checkout whose VURN_* settings point
the program at the test service. Its settings are fixed when it is configured;
the program itself reads none of them at run time.

    python3 -m harness.builds      (from tests/e2e) builds every variant
"""
import dataclasses
import errno
import importlib.util
import os
import random
import re
import socket
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]


def demo_module(name):
    """demo/NAME.py, loaded as a module (demo/ is no package)."""
    spec = importlib.util.spec_from_file_location(f"demo_{name}", ROOT / "demo" / f"{name}.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


update_offer = demo_module("update_offer")

SERVICE_HOST = "vurn.localhost"
SUBDOMAIN_HOST = "app.vurn.localhost"
OTHER_HOST = "elsewhere.localhost"
CERT_HOSTS = (SERVICE_HOST, f"*.{SERVICE_HOST}", OTHER_HOST)
# A host that no URL parser accepts: a build with it is refused when it is configured.
BAD_HOST = "bad host"


@dataclasses.dataclass(frozen=True)
class Build:
    name: str  # the build directory, directly in the checkout
    host: str
    port: int | None = None
    cert: Path | None = None  # built in as VURN_EXTRA_TRUSTED_CERT
    key: Path | None = None
    # The folder of a minisign key pair made for this build; its public key is
    # built in as VURN_UPDATE_PUBKEY (otherwise the release key, whose secret
    # is nowhere near the tests).
    update_key: Path | None = None

    @property
    def dir(self):
        return ROOT / self.name

    @property
    def program(self):
        return self.dir / "src" / "vurn-desktop"

    def cmake_args(self):
        args = [
            "-DVURN_BUILD_TESTS=OFF",
            f"-DVURN_SERVICE_HOST={self.host}",
            f"-DVURN_SERVICE_PORT={self.port or ''}",
            f"-DVURN_EXTRA_TRUSTED_CERT={self.cert or ''}",
        ]
        if self.update_key:
            # Made once per build folder, so the setting and the build stay as they are.
            args.append(f"-DVURN_UPDATE_PUBKEY={update_offer.pubkey_setting(self.update_key)}")
        return args

    def sign(self, package):
        """The update feed's signature text for PACKAGE (bytes), made with this build's key."""
        return update_offer.sign(package, self.update_key)


def test_variant():
    """The program built for the test service on loopback.

    Its HTTPS port is chosen once, when the directory is first configured, so
    that test runs in different checkouts on one machine do not collide; set
    VURN_E2E_SERVICE_PORT to choose it.
    """
    name = "build-e2e"
    certs = ROOT / name / "certs"
    port = int(os.environ.get("VURN_E2E_SERVICE_PORT") or 0) or _configured_port(name) or _free_port()
    return Build(name, SERVICE_HOST, port, certs / "cert.pem", certs / "key.pem",
                 update_key=ROOT / name / "update-key")


def bad_host_variant():
    return Build("build-e2e-bad-host", BAD_HOST)


# The variants that build; bad_host_variant is only ever configured, and fails.
VARIANTS = (test_variant,)


def prepare(build):
    """Builds BUILD, or only checks it when VURN_E2E_PREBUILT is set (./test.sh built it)."""
    if not os.environ.get("VURN_E2E_PREBUILT"):
        make(build)
    if not build.program.exists():
        raise FileNotFoundError(f"{build.program} is missing: run python3 -m harness.builds")
    return build


def configure(build):
    """Configures BUILD without building anything; the finished process, its output captured."""
    return subprocess.run(["cmake", "-S", ROOT, "-B", build.dir, "-G", "Ninja", *build.cmake_args()],
                          capture_output=True, text=True)


def make(build):
    if build.cert:
        subprocess.run([ROOT / "tools" / "dev_cert.sh", build.cert.parent, *CERT_HOSTS], check=True)
    subprocess.run([ROOT / "tools" / "build.sh", build.name, *build.cmake_args(), "--", "vurn-desktop"],
                   check=True)


def _configured_port(name):
    try:
        cache = (ROOT / name / "CMakeCache.txt").read_text()
    except FileNotFoundError:
        return None
    found = re.search(r"^VURN_SERVICE_PORT:STRING=(\d+)$", cache, re.MULTILINE)
    return int(found[1]) if found else None


def _free_port():
    while True:
        port = random.randrange(20000, 40000)
        if _is_free(port):
            return port


def _is_free(port):
    for family, address in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        with socket.socket(family) as probe:
            try:
                probe.bind((address, port))
            except OSError as error:
                no_ipv6 = error.errno in (errno.EAFNOSUPPORT, errno.EADDRNOTAVAIL)
                if family == socket.AF_INET or not no_ipv6:
                    return False
    return True


if __name__ == "__main__":
    for variant in VARIANTS:
        build = variant()
        print(f"==> building {build.name} ({build.host}{f':{build.port}' if build.port else ''})",
              flush=True)
        make(build)
