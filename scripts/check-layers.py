#!/usr/bin/python3
"""Checks who may include whom under src/.

The core (src/core) includes nothing outside itself; the payee history only the core; the GUI
folders are ordered widgets < reports < dialogs < formats < documents < shell, and a GUI file
includes from its own folder, a lower one, the core or the history, never a higher one; the
programs (cli, app, tools) may include anything below them. A quoted include that names no
file of the tree is reported too, so that a moved header cannot hide a wrong include.

usage: check-layers.py SRC_DIR    (prints one line per wrong include, exit 1 if any)
"""
import os
import re
import sys

GUI_ORDER = ["widgets", "reports", "dialogs", "formats", "documents", "shell"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folders(src, part):
    top = os.path.join(src, part)
    if not os.path.isdir(top):
        return set()
    return {d for d in os.listdir(top) if os.path.isdir(os.path.join(top, d))}


def check(src):
    core = folders(src, "core")
    gui = folders(src, "gui")
    wrong = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            parts = rel.split("/")
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    problem = judge(src, parts, target, core, gui)
                    if problem:
                        wrong.append("%s:%d: %s (%s)" % (rel, number, target, problem))
    return wrong


def judge(src, parts, target, core, gui):
    first = target.split("/")[0]
    own = os.path.join(src, *parts[:-1], target)
    if "/" not in target and os.path.exists(own):
        return None  # next to the including file
    if parts[0] == "core":
        if first not in core:
            return "the core includes only the core"
        if os.path.exists(os.path.join(src, "core", target)):
            return None
        return "no such file in the tree"
    if first in core and os.path.exists(os.path.join(src, "core", target)):
        return None
    if first == "history" and os.path.exists(os.path.join(src, target)):
        return None
    if parts[0] == "history":
        return "the history includes only the core"
    if first in gui and os.path.exists(os.path.join(src, "gui", target)):
        if parts[0] != "gui":
            return None
        mine, theirs = parts[1], first
        if mine in GUI_ORDER and theirs in GUI_ORDER and \
                GUI_ORDER.index(theirs) > GUI_ORDER.index(mine):
            return "gui/%s is above gui/%s" % (theirs, mine)
        return None
    if parts[0] not in ("core", "gui", "history") and os.path.exists(
            os.path.join(src, parts[0], target)):
        return None
    return "no such file in the tree"


def main():
    wrong = check(sys.argv[1])
    for line in wrong:
        print(line)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
