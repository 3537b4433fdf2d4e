#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it as a fresh Debian 12 machine gets
# it: unpacked with dpkg -x into an empty folder, its files, its desktop entry, icons and MIME
# types, that every shared library the programs load is declared, and that the unpacked
# programs run, keep their configuration per user and never write beside themselves.
#   bash scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(cd "${1:-build}" && pwd)

rm -f "$build"/ordal_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ordal_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/root
dpkg-deb -x "$deb" "$tree"
depends=$(dpkg-deb -f "$deb" Depends)
status=0
fail() {
  echo "check-package: $*" >&2
  status=1
}

# --- the files ---
expected=(
  usr/bin/ordal usr/bin/ordal-cli
  usr/share/ordal/Param.ini usr/share/ordal/ordal.ini
  "usr/share/ordal/批量开户导入模板.xlsx" "usr/share/ordal/代发代扣导入模板.xlsx"
  usr/share/ordal/manual/contents.json
  usr/share/applications/ordal.desktop usr/share/mime/packages/ordal.xml
  usr/share/man/man1/ordal-cli.1.gz
  usr/share/icons/hicolor/scalable/apps/ordal.svg
)
for page in "$source_dir"/docs/manual/*.md; do
  expected+=("usr/share/ordal/manual/$(basename "$page" .md).html")
done
for picture in "$source_dir"/docs/manual/images/*; do
  expected+=("usr/share/ordal/manual/images/$(basename "$picture")")
done
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/ordal.png")
  for ext in agf agk agh btk bth; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-ordal-$ext.png")
  done
done
for ext in agf agk agh btk bth; do
  expected+=("usr/share/icons/hicolor/scalable/mimetypes/application-x-ordal-$ext.svg")
done
for file in "${expected[@]}"; do
  [ -f "$tree/$file" ] || fail "missing from the package: /$file"
done
for name in Param.ini ordal.ini 批量开户导入模板.xlsx 代发代扣导入模板.xlsx; do
  cmp -s "$source_dir/data/$name" "$tree/usr/share/ordal/$name" ||
    fail "/usr/share/ordal/$name differs from data/$name"
done
outside=$(cd "$tree" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
for size in 16 48 256; do
  got=$(identify -format '%wx%h' "$tree/usr/share/icons/hicolor/${size}x${size}/apps/ordal.png" 2>/dev/null || echo "?")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
grep -q '<svg' "$tree/usr/share/icons/hicolor/scalable/apps/ordal.svg" || fail "ordal.svg is no SVG"

# --- the desktop entry and the MIME types ---
entry=$tree/usr/share/applications/ordal.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
fi
grep -qx 'Exec=ordal %f' "$entry" || fail "the desktop entry does not start /usr/bin/ordal"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] && [ -f "$tree/usr/share/icons/hicolor/48x48/apps/$icon.png" ] ||
  fail "the desktop entry's icon '$icon' is not in the package"
/usr/bin/python3 - "$tree" <<'PY' || fail "the MIME types do not match the desktop entry and the icons"
import os, sys, xml.etree.ElementTree as ET
tree = sys.argv[1]
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
types = ET.parse(os.path.join(tree, "usr/share/mime/packages/ordal.xml")).getroot()
found = {}
for t in types.findall("m:mime-type", ns):
    glob = t.find("m:glob", ns).get("pattern")
    icon = t.find("m:icon", ns).get("name")
    found[t.get("type")] = (glob, icon)
want = {"application/x-ordal-" + e: ("*." + e, "application-x-ordal-" + e)
        for e in ("agf", "agk", "agh", "btk", "bth")}
assert found == want, found
entry = open(os.path.join(tree, "usr/share/applications/ordal.desktop"), encoding="utf-8").read()
line = [l for l in entry.splitlines() if l.startswith("MimeType=")][0]
assert sorted(filter(None, line[9:].split(";"))) == sorted(want), line
for _, icon in want.values():
    assert os.path.isfile(os.path.join(tree, "usr/share/icons/hicolor/48x48/mimetypes", icon + ".png"))
PY
zcat "$tree/usr/share/man/man1/ordal-cli.1.gz" | grep -q '^\.TH ORDAL\\-CLI 1' || fail "the man page has no header"

# --- every shared library the programs link is declared (their own dependencies bring the
# libraries those link) ---
declared=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u)
for program in ordal ordal-cli; do
  binary=$tree/usr/bin/$program
  if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program carries a library path: $(readelf -d "$binary" | grep -E 'RPATH|RUNPATH')"
  fi
  needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || fail "$program links no shared library at all?"
  mapping=$(ldd "$binary")
  for name in $needed; do
    # "name => /path (address)", or "/path (address)" for the loader itself
    library=$(awk -v n="$name" '($1 == n && $2 == "=>") { print $3 }
                                 (substr($1, length($1) - length(n)) == "/" n) { print $1 }' <<<"$mapping" | head -1)
    if [ -z "$library" ] || [ "$library" = "not" ]; then
      fail "$program needs $name, which is not to be found"
      continue
    fi
    path=$(readlink -f "$library")
    owner=""
    for candidate in "$path" "${path#/usr}" "/usr$path" "$library"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
      fail "$program loads $library, which no Debian package provides"
    elif ! grep -qx "$owner" <<<"$declared"; then
      fail "$program links $name of $owner, which the package does not depend on"
    fi
    # Qt loads these plugins at run time; no linker sees them.
    plugin=""
    case "$name" in
      libQt6Gui.so.*) plugin=platforms/libqxcb.so ;;
      libQt6Sql.so.*) plugin=sqldrivers/libqsqlite.so ;;
    esac
    if [ -n "$plugin" ]; then
      plugin_path=$(dirname "$path")/qt6/plugins/$plugin
      owner=$(dpkg -S "$plugin_path" 2>/dev/null | head -1 | cut -d: -f1 || true)
      if [ -z "$owner" ]; then
        fail "$program needs the Qt plugin $plugin, which no Debian package provides here"
      elif ! grep -qx "$owner" <<<"$declared"; then
        fail "$program needs the Qt plugin $plugin of $owner, which the package does not depend on"
      fi
    fi
  done
done

# --- the unpacked programs run and keep their configuration per user ---
home=$work/home
mkdir -p "$home"
before=$(cd "$tree" && find . | sort | md5sum)
run() { env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
run "$tree/usr/bin/ordal-cli" --version | grep -q '^ordal-cli' || fail "ordal-cli --version"
run "$tree/usr/bin/ordal" --version | grep -q '^ordal' || fail "ordal --version"
run "$tree/usr/bin/ordal-cli" registry list >/dev/null || fail "ordal-cli registry list"
user=$home/.local/share/ordal/ordal
for name in Param.ini ordal.ini; do
  cmp -s "$tree/usr/share/ordal/$name" "$user/$name" ||
    fail "the per-user folder was not given the shipped $name"
done
[ "$(cd "$tree" && find . | sort | md5sum)" = "$before" ] || fail "a program wrote into its own tree"

if [ "$status" -eq 0 ]; then
  echo "check-package: $(basename "$deb") ok ($(dpkg-deb -c "$deb" | wc -l) entries; Depends: $depends)"
fi
exit "$status"
