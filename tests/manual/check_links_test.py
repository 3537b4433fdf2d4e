#!/usr/bin/python3
"""The manual's link check: the built manual passes, and a manual with broken links,
places and pictures is caught with each of them named.

usage: check_links_test.py BUILD_MANUAL_SCRIPT BUILT_MANUAL_DIR BROKEN_FIXTURE_DIR
"""
import subprocess
import sys

script, built, broken = sys.argv[1:4]

good = subprocess.run([sys.executable, script, "--check", built], capture_output=True, text=True)
if good.returncode != 0:
    sys.exit("the manual has broken links:\n" + good.stdout + good.stderr)

bad = subprocess.run([sys.executable, script, "--check", broken], capture_output=True, text=True)
expected = [
    "index.html: gone.html (no such file)",
    "index.html: page.html#nowhere (no such place on the page)",
    "index.html: images/none.png (no such file)",
    "contents.json: page.html#missing",
]
reported = bad.stdout.splitlines()
if bad.returncode == 0 or sorted(reported) != sorted(expected):
    sys.exit("the check missed or invented broken links:\n" + bad.stdout + bad.stderr)
print("manual links ok")
