#!/usr/bin/env python3
"""A signed sample update for the demo service.

The update-signing key is made with minisign on first use, under
demo/.state/update-key/ (never committed); the demo build trusts its public
key through VURN_UPDATE_PUBKEY:

    -DVURN_UPDATE_PUBKEY="$(demo/update_offer.py pubkey)"

The service offers the package with sample_offer(): a manifest for the
update feed and the package bytes it names. The end-to-end tests use the same
functions with a key of their own.
"""
import base64
import pathlib
import platform
import subprocess
import sys
import tempfile

STATE = pathlib.Path(__file__).resolve().parent / ".state" / "update-key"
PACKAGE_PATH = "/downloads/desktop/Vurn-setup.exe"
# Starts like a Windows program, so the updater takes it for an NSIS
# installer; it installs nothing.
SAMPLE_PACKAGE = b"MZ" + b"\0" * 62 + b"Vurn demo installer\n"


def key_dir(state=STATE):
    """The key pair's directory, made on first use."""
    public, secret = state / "key.pub", state / "key.sec"
    if not (public.exists() and secret.exists()):
        state.mkdir(parents=True, exist_ok=True)
        subprocess.run(["minisign", "-G", "-W", "-f", "-p", str(public), "-s", str(secret)],
                       check=True, stdout=subprocess.DEVNULL)
    return state


def pubkey_setting(state=STATE):
    """Base64 of the whole public key file, as the program's settings hold it."""
    return base64.b64encode((key_dir(state) / "key.pub").read_bytes()).decode()


def sign(package, state=STATE):
    """Base64 of the minisign signature file for PACKAGE (bytes)."""
    with tempfile.TemporaryDirectory() as work:
        path = pathlib.Path(work) / "package"
        path.write_bytes(package)
        subprocess.run(["minisign", "-S", "-s", str(key_dir(state) / "key.sec"), "-m", str(path)],
                       check=True, stdout=subprocess.DEVNULL)
        return base64.b64encode(path.with_name("package.minisig").read_bytes()).decode()


def manifest(url, signature, version="0.2.7"):
    """The feed's answer offering VERSION at URL, for Linux and Windows copies."""
    entry = {"url": url, "signature": signature}
    return {
        "version": version,
        "notes": "A sample update from the demo service.",
        "pub_date": "2026-01-01T12:00:00Z",
        "platforms": {f"linux-{platform.machine()}": entry, "windows-x86_64": entry},
    }


def sample_offer(origin, version="0.2.7", state=STATE):
    """(manifest, package bytes): VERSION offered at ORIGIN + PACKAGE_PATH."""
    return manifest(origin + PACKAGE_PATH, sign(SAMPLE_PACKAGE, state), version), SAMPLE_PACKAGE


if __name__ == "__main__":
    if sys.argv[1:] != ["pubkey"]:
        sys.exit("usage: update_offer.py pubkey")
    print(pubkey_setting())
