#!/usr/bin/env python3
"""Fails when a source under src/FOLDER includes a header of a folder its library may not use.

Usage: check_includes.py LAYERS_FILE SRC_DIR
LAYERS_FILE has one line a library, "folder: reachable folders", written by the configuration from
the table in cmake/GlozmuTargets.cmake. Prints one line a wrong include and exits 1; silent and 0
when every include keeps to the table.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    reachable = {}
    for line in pathlib.Path(sys.argv[1]).read_text().splitlines():
        folder, _, rest = line.partition(":")
        if folder.strip():
            reachable[folder.strip()] = set(rest.split())
    src = pathlib.Path(sys.argv[2])
    wrong = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".c") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in reachable:
            wrong.append(f"{path}: src/{folder} is not in the table of libraries")
            continue
        allowed = reachable[folder] | {folder}
        for number, text in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(text)
            if match and match.group(1) in reachable and match.group(1) not in allowed:
                wrong.append(f"{path}:{number}: includes {match.group(1)}/, which {folder} may not use")
    for line in wrong:
        print(line, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
