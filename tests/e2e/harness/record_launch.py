#!/usr/bin/python3
"""Stands in for the desktop's default applications in the end-to-end tests.

    record_launch.py LOG KIND ARG...

Appends one JSON line, {"kind": KIND, "args": [ARG...]}, to LOG.
"""
import json
import sys

log, kind, *args = sys.argv[1:]
with open(log, "a", encoding="utf-8") as out:
    out.write(json.dumps({"kind": kind, "args": args}) + "\n")
