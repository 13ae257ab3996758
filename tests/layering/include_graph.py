#!/usr/bin/env python3
"""Folder-level include graph of src/, checked against the layer order.

Usage: include_graph.py SRC_DIR

Prints every folder with the folders it includes, then fails (status 1) when a folder
includes one it may not reach (an include against the layer order, or from a folder
the table below does not place) or when the folders include each other in a cycle.
"""
import os
import re
import sys

# Each folder with the folders it builds on directly; anything those reach is allowed
# too. A new folder must be placed here before it may include or be included.
LAYERS = {
    "base": [],
    "xls/storage": ["base"],
    "xls/records": ["xls/storage"],
    "xls/render": ["xls/records"],
    "xls/sheet": ["xls/render"],
    "xls/book": ["xls/sheet"],
    "grid": ["base"],
    "xls/access": ["xls/book", "grid"],
    "vcard": ["base"],
    "xlsx": ["xls/sheet", "grid"],
    "csv": ["base", "grid"],
    "app": ["xls/access", "grid", "vcard", "xlsx", "csv"],
    "app/cli": ["app"],
    "app/gui": ["app"],
    "xls/tools": ["xls/access", "xlsx", "csv"],
    "vcard/tools": ["vcard"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def reachable(folder):
    seen, todo = set(), list(LAYERS.get(folder, []))
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(LAYERS.get(f, []))
    return seen


def include_graph(src):
    """{folder: {included folder: [(file, line number, include text)]}}"""
    graph = {}
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(root, name)
            folder = os.path.relpath(root, src).replace(os.sep, "/")
            edges = graph.setdefault(folder, {})
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    # A bare name is a file beside the includer.
                    if os.path.exists(os.path.join(root, target)) and "/" not in target:
                        to = folder
                    else:
                        to = os.path.dirname(target) or folder
                    if to != folder:
                        rel = os.path.relpath(path, src)
                        edges.setdefault(to, []).append((rel, number, target))
    return graph


def cycles(graph):
    """Every folder cycle found by a depth-first walk, as lists of folders."""
    found, state, stack = [], {}, []

    def visit(f):
        state[f] = 1
        stack.append(f)
        for to in sorted(graph.get(f, {})):
            if state.get(to) == 1:
                found.append(stack[stack.index(to):] + [to])
            elif to not in state:
                visit(to)
        stack.pop()
        state[f] = 2

    for f in sorted(graph):
        if f not in state:
            visit(f)
    return found


def check(src):
    """The include graph of src and the list of problems with it."""
    graph = include_graph(src)
    problems = []
    for folder in sorted(graph):
        if folder not in LAYERS:
            problems.append(f"folder {folder} has no place in the layer table of include_graph.py")
            continue
        allowed = reachable(folder)
        for to, uses in sorted(graph[folder].items()):
            if to in allowed:
                continue
            for rel, number, target in uses:
                problems.append(f"{rel}:{number}: {folder} may not include {target} ({to} is not below it)")
    for c in cycles(graph):
        problems.append("include cycle: " + " -> ".join(c))
    return graph, problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    graph, problems = check(argv[1])
    for folder in sorted(graph):
        print(f"{folder} -> {', '.join(sorted(graph[folder])) or '(nothing)'}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
