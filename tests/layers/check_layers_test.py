#!/usr/bin/python3
"""The include check: the source tree passes, and a tree with a wrong include of each kind is
caught with each of them named.

usage: check_layers_test.py CHECK_SCRIPT SRC_DIR BROKEN_FIXTURE_DIR
"""
import subprocess
import sys

script, src, broken = sys.argv[1:4]

good = subprocess.run([sys.executable, script, src], capture_output=True, text=True)
if good.returncode != 0:
    sys.exit("wrong includes in the tree:\n" + good.stdout + good.stderr)

bad = subprocess.run([sys.executable, script, broken], capture_output=True, text=True)
expected = [
    "core/text/a.h:2: widgets/w.h (the core includes only the core)",
    "core/text/b.h:2: text/missing.h (no such file in the tree)",
    "gui/widgets/w.h:2: shell/s.h (gui/shell is above gui/widgets)",
    "history/h.h:3: widgets/w.h (the history includes only the core)",
]
reported = bad.stdout.splitlines()
if bad.returncode == 0 or sorted(reported) != sorted(expected):
    sys.exit("the check missed or invented wrong includes:\n" + bad.stdout + bad.stderr)
print("layers ok")
