#!/usr/bin/env python3
"""Fails when a folder of the client includes from a folder above it or beside it.

The floors, bottom to top: platform, catalogue, core, the window folders, app. A folder may
include from the folders listed for it and from itself; nothing else. The table itself must be
free of cycles. Prints the include count of every folder pair it saw.
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

WINDOWS = ["settings", "players", "web", "tunnel", "hub"]
BELOW_WINDOWS = ["core", "catalogue", "platform"]
ALLOWED = {
    "platform": [],
    "catalogue": ["platform"],
    "core": ["catalogue", "platform"],
    "settings": BELOW_WINDOWS,
    "players": BELOW_WINDOWS,
    "web": BELOW_WINDOWS,
    "tunnel": BELOW_WINDOWS,
    # The hub opens the office pages.
    "hub": ["web"] + BELOW_WINDOWS,
    "app": WINDOWS + BELOW_WINDOWS,
    # Modules see only the interfaces they implement.
    "modules": ["platform"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]+"')


def folder_of(path):
    parts = os.path.relpath(path, ROOT).split(os.sep)
    if parts[0] == "src":
        return parts[1]
    if parts[0] in ("app", "modules"):
        return parts[0]
    return None


def acyclic(table):
    state = {}

    def visit(node):
        if state.get(node) == 1:
            return False
        if state.get(node) == 2:
            return True
        state[node] = 1
        ok = all(visit(dep) for dep in table.get(node, []))
        state[node] = 2
        return ok

    return all(visit(node) for node in table)


def main():
    if not acyclic(ALLOWED):
        print("check-includes: the table of floors has a cycle", file=sys.stderr)
        return 1
    pairs = collections.Counter()
    bad = []
    for top in ("src", "app", "modules"):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                source = folder_of(path)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        pairs[(source, target)] += 1
                        if target != source and target not in ALLOWED.get(source, []):
                            rel = os.path.relpath(path, ROOT)
                            bad.append(f"{rel}:{number}: {source} includes {target}")
    for (source, target), count in sorted(pairs.items()):
        print(f"{source:>10} -> {target:<10} {count}")
    if source_unknown := sorted({s for s, _ in pairs} - set(ALLOWED)):
        bad.append("folders without a floor: " + ", ".join(source_unknown))
    for line in bad:
        print(line, file=sys.stderr)
    if bad:
        print(f"check-includes: {len(bad)} include(s) against the floors", file=sys.stderr)
        return 1
    print("check-includes: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
