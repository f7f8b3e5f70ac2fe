#!/usr/bin/env python3
"""Checks that the includes of the sources follow the order of their folders.

    check-includes.py [--order FILE] [ROOT]

ROOT is the source tree (by default the one this script lies in); FILE lists
its folders lowest first (by default ROOT/scripts/folder-order.txt). Every
.h and .cpp file under the top folders the list names (chooser, platform...)
is read; each #include "..." is resolved as the compiler does, to a header of
the file's own folder first and otherwise to the one header of that name in
the tree. The check fails, naming file, line and both folders, on an include
of a folder listed after the file's own, on a circle of folders, on a header
name that two folders below the file hold, and on a folder of sources that
the list leaves out. A name the tree does not hold (Qt's, the standard
library's, what the build generates) is left alone.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".cpp")


def read_order(path):
    folders = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line in folders:
                raise SystemExit(f"{path}:{number}: {line} is listed twice")
            folders.append(line.rstrip("/"))
    return folders


def sources(root, tops):
    for top in tops:
        for directory, subdirectories, files in os.walk(os.path.join(root, top)):
            subdirectories[:] = sorted(d for d in subdirectories if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.relpath(os.path.join(directory, name), root)
                    yield path.replace(os.sep, "/")


def circles(edges):
    """Each circle of the folder graph once, as a list of folders."""
    found = []
    seen = set()

    def walk(start, folder, path):
        for target in sorted(edges.get(folder, ())):
            if target == start:
                key = frozenset(path)
                if key not in seen:
                    seen.add(key)
                    found.append(path + [start])
            elif target not in path and target > start:
                walk(start, target, path + [target])

    # Each circle is found from its smallest folder, so only once.
    for start in sorted(edges):
        walk(start, start, [start])
    return found


def check(root, order):
    rank = {folder: i for i, folder in enumerate(order)}
    tops = sorted({folder.split("/", 1)[0] for folder in order})
    files = list(sources(root, tops))
    problems = []

    headers = {}  # a header's path by its name and every tail of its path
    for path in files:
        if path.endswith(".h"):
            parts = path.split("/")
            for i in range(len(parts) - 1, -1, -1):
                headers.setdefault("/".join(parts[i:]), []).append(path)

    def folder_of(path):
        return path.rsplit("/", 1)[0]

    unlisted = sorted({folder_of(p) for p in files if folder_of(p) not in rank})
    for folder in unlisted:
        problems.append(f"{folder}: a folder of sources that the folder order leaves out")

    edges = {}  # folder -> folder -> the first include that makes the edge
    for path in files:
        folder = folder_of(path)
        if folder not in rank:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                own = f"{folder}/{name}"
                if own in headers.get(name, []) or os.path.isfile(os.path.join(root, own)):
                    continue
                candidates = [h for h in headers.get(name, []) if folder_of(h) in rank]
                if not candidates:
                    continue
                below = [h for h in candidates if rank[folder_of(h)] <= rank[folder]]
                if len(below) > 1:
                    problems.append(
                        f"{path}:{number}: \"{name}\" is a header of both "
                        + " and ".join(sorted(folder_of(h) for h in below))
                    )
                    continue
                header = below[0] if below else min(candidates, key=lambda h: rank[folder_of(h)])
                target = folder_of(header)
                if target == folder:
                    continue
                edges.setdefault(folder, {}).setdefault(target, f"{path}:{number}")
                if rank[target] > rank[folder]:
                    problems.append(
                        f"{path}:{number}: includes \"{name}\" of {target}, "
                        f"which lies above {folder}"
                    )

    for circle in circles(edges):
        where = ", ".join(edges[a][b] for a, b in zip(circle, circle[1:]))
        problems.append(f"circle of folders: {' -> '.join(circle)} ({where})")
    return files, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.dirname(here))
    parser.add_argument("--order", help="the folders lowest first")
    args = parser.parse_args()
    order_path = args.order or os.path.join(args.root, "scripts", "folder-order.txt")
    order = read_order(order_path)
    files, problems = check(args.root, order)
    for problem in problems:
        print(f"check-includes: {problem}", file=sys.stderr)
    if problems:
        return 1
    print(f"check-includes: the includes of {len(files)} files follow the folder order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
