#!/usr/bin/python3
"""Writes the man page of ordal-cli from the program's own --help texts.

usage: make-manpage.py ORDAL_CLI VERSION OUTPUT.1.gz
"""
import gzip
import re
import subprocess
import sys


def run(cli, *args):
    out = subprocess.run([cli, *args], check=True, capture_output=True,
                         env={"LANG": "C.UTF-8", "QT_QPA_PLATFORM": "offscreen"}).stdout
    return out.decode("utf-8")


def escape(line):
    line = line.replace("\\", "\\e").replace("-", "\\-")
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def block(text):
    """Text as it is printed: kept line for line, headings become subsections."""
    out = []
    verbatim = False
    for line in text.rstrip("\n").split("\n"):
        heading = re.fullmatch(r"(\S[^ ]*):", line)
        if heading:
            if verbatim:
                out.append(".fi")
                verbatim = False
            out.append(".SS " + escape(heading.group(1)))
            continue
        if not verbatim:
            out.append(".nf")
            verbatim = True
        out.append(escape(line) if line else "")
    if verbatim:
        out.append(".fi")
    return out


def main():
    cli, version, output = sys.argv[1:4]
    usage = run(cli, "--help")
    commands = []
    in_commands = False
    for line in usage.split("\n"):
        if line.endswith(":") and not line.startswith(" "):
            in_commands = line == "命令:"
            continue
        match = re.match(r"  ([a-z]+)\s", line)
        if in_commands and match:
            commands.append(match.group(1))
    if not commands:
        sys.exit("make-manpage: no commands found in ordal-cli --help")
    page = [
        '.TH ORDAL\\-CLI 1 "" "ordal %s" "ordal 使用手册"' % version,
        ".SH 名称",
        "ordal\\-cli \\- 代发代扣命令行工具",
        ".SH 说明",
    ]
    page += block(usage)
    for command in commands:
        page.append(".SH " + escape("命令 " + command))
        page += block(run(cli, command, "--help"))
    page += [".SH 另见", "桌面程序 ordal；程序中的“帮助 › 使用帮助”（F1）。"]
    data = ("\n".join(page) + "\n").encode("utf-8")
    with open(output, "wb") as raw:
        # No name and no time in the header: the same text gives the same file.
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as gz:
            gz.write(data)


if __name__ == "__main__":
    main()
