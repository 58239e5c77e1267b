#!/usr/bin/env python3
"""Packs square PNG renderings into icons/icon.ico and icons/icon.icns.

Usage: pack_icons.py DIR_WITH_icon_<size>.png OUT_DIR
The .ico holds 32, 16, 24, 48, 64 and 256 pixels, in that order, each as PNG.
"""
import struct
import sys

ICO_SIZES = [32, 16, 24, 48, 64, 256]
ICNS_TYPES = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128),
              (b"ic08", 256), (b"ic09", 512)]


def png(src, size):
    return open(f"{src}/icon_{size}.png", "rb").read()


def ico(src):
    images = [png(src, s) for s in ICO_SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(ICO_SIZES, images):
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def icns(src):
    body = b"".join(kind + struct.pack(">I", 8 + len(png(src, s))) + png(src, s)
                    for kind, s in ICNS_TYPES)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


if __name__ == "__main__":
    src, out = sys.argv[1], sys.argv[2]
    open(f"{out}/icon.ico", "wb").write(ico(src))
    open(f"{out}/icon.icns", "wb").write(icns(src))
