#!/usr/bin/python3
"""The clerks' manual: Markdown pages in, HTML pages for the help window out.

build-manual.py SOURCE_DIR OUTPUT_DIR   writes OUTPUT_DIR/*.html, contents.json and images/
build-manual.py --check OUTPUT_DIR      every link, anchor and picture of the pages resolves

index.md is the contents page; the chapters are the pages it links to, in that order.
"""
import html
import html.parser
import json
import os
import re
import shutil
import sys
import urllib.parse

PAGE = """<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>{title} - 代发代扣使用帮助</title>
<style>
body {{ font-size: 10.5pt; line-height: 150%; }}
h1 {{ font-size: 16pt; color: #1a3c78; }}
h2 {{ font-size: 13pt; color: #1a3c78; margin-top: 18px; }}
h3 {{ font-size: 11pt; }}
table {{ border-collapse: collapse; }}
th {{ background-color: #dde4ee; }}
th, td {{ border: 1px solid #8a9ab0; padding: 3px 6px; }}
code {{ font-family: monospace; background-color: #f0f0f0; }}
pre {{ background-color: #f0f0f0; padding: 6px; }}
p.nav {{ color: #555555; }}
</style>
</head>
<body>
<p class="nav">{nav}</p>
{body}
<hr>
<p class="nav">{nav}</p>
</body>
</html>
"""


def chapters_of(index_text):
    found = []
    for target in re.findall(r"\]\(([A-Za-z0-9_-]+)\.md(?:#[^)]*)?\)", index_text):
        if target != "index" and target not in found:
            found.append(target)
    return found


MAX_PICTURE_WIDTH = 640


def png_width(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big") if head[:8] == b"\x89PNG\r\n\x1a\n" else 0


def fit_pictures(body, source):
    """Screenshots wider than the page are shown smaller."""
    def fit(m):
        path = os.path.join(source, m.group(2))
        width = png_width(path) if os.path.isfile(path) else 0
        if width > MAX_PICTURE_WIDTH:
            return '%s width="%d"%s' % (m.group(1), MAX_PICTURE_WIDTH, m.group(3))
        return m.group(0)
    return re.sub(r'(<img [^>]*src="([^"]+)"[^>]*?)(\s*/?>)', fit, body)


def convert(text):
    import markdown
    from markdown.extensions.toc import slugify_unicode
    md = markdown.Markdown(
        extensions=["tables", "toc", "fenced_code", "attr_list", "sane_lists"],
        extension_configs={"toc": {"slugify": slugify_unicode}},
    )
    body = md.convert(text)
    # Links between the Markdown pages lead to their HTML pages.
    body = re.sub(r'href="([A-Za-z0-9_-]+)\.md(#[^"]*)?"',
                  lambda m: 'href="%s.html%s"' % (m.group(1), m.group(2) or ""), body)
    # The help window's browser finds anchors by name.
    body = re.sub(r'<(h[1-6]) id="([^"]+)">',
                  lambda m: '<%s id="%s"><a name="%s"></a>' % (m.group(1), m.group(2), m.group(2)),
                  body)
    return body, md.toc_tokens


def build(source, output):
    with open(os.path.join(source, "index.md"), encoding="utf-8") as f:
        index_text = f.read()
    names = ["index"] + chapters_of(index_text)
    present = sorted(n[:-3] for n in os.listdir(source) if n.endswith(".md"))
    orphans = [n for n in present if n not in names]
    missing = [n for n in names if n not in present]
    if orphans or missing:
        sys.exit("build-manual: pages not in index.md: %s; linked but missing: %s"
                 % (orphans, missing))
    os.makedirs(output, exist_ok=True)
    pages = []
    for name in names:
        with open(os.path.join(source, name + ".md"), encoding="utf-8") as f:
            body, toc = convert(f.read())
        body = fit_pictures(body, source)
        top = toc[0] if toc else {"name": name, "children": []}
        sections = [{"id": c["id"], "title": html.unescape(c["name"])} for c in top["children"]]
        pages.append({"name": name, "title": html.unescape(top["name"]), "body": body,
                      "sections": sections})
    contents = []
    for i, page in enumerate(pages):
        nav = ['<a href="index.html">目录</a>']
        if i > 0:
            nav.append('上一章：<a href="%s.html">%s</a>'
                       % (pages[i - 1]["name"], html.escape(pages[i - 1]["title"])))
        if i + 1 < len(pages):
            nav.append('下一章：<a href="%s.html">%s</a>'
                       % (pages[i + 1]["name"], html.escape(pages[i + 1]["title"])))
        text = PAGE.format(title=html.escape(page["title"]), nav=" | ".join(nav),
                           body=page["body"])
        with open(os.path.join(output, page["name"] + ".html"), "w", encoding="utf-8") as f:
            f.write(text)
        contents.append({"file": page["name"] + ".html", "title": page["title"],
                         "sections": page["sections"]})
    with open(os.path.join(output, "contents.json"), "w", encoding="utf-8") as f:
        json.dump(contents, f, ensure_ascii=False, indent=1)
        f.write("\n")
    images = os.path.join(source, "images")
    if os.path.isdir(images):
        target = os.path.join(output, "images")
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(images, target)


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []
        self.anchors = set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ("id", "name"):
            if key in attrs and (key == "id" or tag == "a"):
                self.anchors.add(attrs[key])
        if tag == "a" and attrs.get("href"):
            self.links.append(attrs["href"])
        if tag == "img" and attrs.get("src"):
            self.links.append(attrs["src"])


def check(output):
    parsed = {}
    for name in sorted(os.listdir(output)):
        if name.endswith(".html"):
            parser = Links()
            with open(os.path.join(output, name), encoding="utf-8") as f:
                parser.feed(f.read())
            parsed[name] = parser
    broken = []
    for name, parser in parsed.items():
        for link in parser.links:
            url = urllib.parse.urlsplit(link)
            if url.scheme in ("http", "https", "mailto"):
                continue
            if url.scheme:
                broken.append("%s: %s (unknown kind of link)" % (name, link))
                continue
            target = urllib.parse.unquote(url.path) or name
            if not os.path.isfile(os.path.join(output, target)):
                broken.append("%s: %s (no such file)" % (name, link))
            elif url.fragment:
                if target not in parsed or url.fragment not in parsed[target].anchors:
                    broken.append("%s: %s (no such place on the page)" % (name, link))
    contents_path = os.path.join(output, "contents.json")
    if not os.path.isfile(contents_path):
        broken.append("contents.json is missing")
    else:
        with open(contents_path, encoding="utf-8") as f:
            for page in json.load(f):
                if page["file"] not in parsed:
                    broken.append("contents.json: %s (no such page)" % page["file"])
                    continue
                for section in page["sections"]:
                    if section["id"] not in parsed[page["file"]].anchors:
                        broken.append("contents.json: %s#%s" % (page["file"], section["id"]))
    for line in broken:
        print(line)
    return 1 if broken else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2]))
    if len(sys.argv) == 3:
        build(sys.argv[1], sys.argv[2])
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main()
