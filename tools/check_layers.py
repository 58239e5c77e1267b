#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer it may not use.

    tools/check_layers.py [SRC_DIR]

The layers, bottom to top; a folder may include its own headers, those of the
layers below it and the generated headers (build settings, embedded data).
Folders on one rank are side by side and do not include one another. The
backends see only the shell interfaces and the ground. README.md, "Layout",
describes the same table.
"""
import pathlib
import re
import sys

GROUND = {"support", "codec", "runtime", "generated"}
RANK = {
    "generated": 0,
    "support": 0,
    "codec": 1,
    "runtime": 1,
    "shell": 2,
    "policy": 3,
    "bridge": 4,
    "state": 5,
    "commands": 5,
    "update": 5,
    "app": 6,
    "main.cpp": 7,
}
BACKENDS = {"shell/gtk", "shell/win32"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of_file(relative: pathlib.PurePosixPath) -> str:
    parts = relative.parts
    if len(parts) == 1:
        return parts[0]
    if parts[0] == "shell" and len(parts) > 2:
        return "shell/" + parts[1]
    return parts[0]


def layer_of_include(path: str) -> str | None:
    parts = path.split("/")
    if len(parts) < 2:
        return None  # a file beside the includer
    if parts[0] == "shell" and len(parts) > 2:
        return "shell/" + parts[1]
    return parts[0]


def allowed(source: str, target: str) -> bool:
    if source == target:
        return True
    if source in BACKENDS:
        return target == "shell" or target in GROUND
    if target in BACKENDS:
        # Only the program's entry point picks its backend.
        return source == "main.cpp"
    if source not in RANK or target not in RANK:
        return False
    if target == "generated":
        return True
    return RANK[target] < RANK[source]


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src").resolve()
    wrong = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in {".h", ".cpp", ".c"}:
            continue
        relative = pathlib.PurePosixPath(file.relative_to(root).as_posix())
        source = layer_of_file(relative)
        text = file.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = layer_of_include(match.group(1))
            if target is None or allowed(source, target):
                continue
            line = text.count("\n", 0, match.start()) + 1
            wrong.append(f"{relative}:{line}: {source} may not include {match.group(1)}")
    for entry in wrong:
        print(entry, file=sys.stderr)
    if wrong:
        print(f"{len(wrong)} include(s) reach a layer they may not use", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
