#!/usr/bin/env bash
# Takes the pictures of the manual (docs/manual/images) from the real program, on a private X
# display (Xvfb) with a fresh configuration, so that they show the program as it is.
#   bash scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/manual/images
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/setup-deps.sh)" >&2; exit 1; }
done
[ -x "$build/bin/ordal" ] || cmake --build "$build" -j4 --target ordal ordal-cli

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

# A configuration of its own, with one agreement and two small documents.
export ORDAL_HOME=$work/config
mkdir -p "$ORDAL_HOME" "$work/xdg"
cp data/Param.ini data/ordal.ini "$ORDAL_HOME/"
export XDG_CONFIG_HOME=$work/xdg XDG_DATA_HOME=$work/xdg HOME=$work
cli=$build/bin/ordal-cli
echo "Key12345" | "$cli" registry add --kind 1 --number 755000123 --description "工资代发协议" >/dev/null
echo "Key54321" | "$cli" registry add --kind 2 --number 755000456 --description "水费代扣协议" >/dev/null
cat >"$work/pay.txt" <<'ROWS'
张三,6222021001123456789,8500.00,R0001,12月工资,,
李四,6222021001987654321,7420.50,R0002,12月工资,,
王五,6222021001555566667,9100.00,R0003,12月工资,,
赵六,6217001234567890123,6880.00,R0004,12月工资,中国建设银行深圳分行,深圳
钱七,6222021001222233334,7315.25,R0005,12月工资,,
ROWS
"$cli" import "$work/pay.txt" --kind payroll --format text --separator comma --start-row 1 \
  --agreement 755000123 --currency 10 --period 202612 --batch "2026年12月工资" \
  -o "$work/工资202612.agf" >/dev/null
cat >"$work/open.txt" <<'ROWS'
CHN,P01,110101199003070011,张三,M,zhang@example.com,,13800138000,2-01,20200101,20300101,N,,,CHN,19900307,ZHANG,SAN,CHN,广东省,深圳,南山区科技园1号,
CHN,P01,110101198512120027,李四,F,,,13900139000,2-02,20190505,20990505,N,,,CHN,19851212,LI,SI,CHN,广东省,深圳,福田区中心路2号,
ROWS
"$cli" import "$work/open.txt" --kind batch --format text --separator comma --start-row 1 \
  --skip-bad -o "$work/开户.btk" >/dev/null || true

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Starts the program on FILE (or none) and waits for its main window.
start() {
  "$build/bin/ordal" "$@" >/dev/null 2>&1 &
  program=$!
  pids+=("$program")
  window=$(xdotool search --sync --onlyvisible --pid "$program" --name "代发代扣" | head -1)
  xdotool windowsize "$window" 1024 700 windowmove "$window" 0 0
  sleep 1.5
}
stop() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}
keys() {  # KEY... into the main window, as typed
  xdotool windowfocus --sync "$window"
  xdotool key --delay 200 "$@"
  sleep 1.5
}
shot() {  # NAME [WINDOW]
  import -window "${2:-$window}" "$out/$1.png"
  echo "  $out/$1.png"
}
newest_window() {
  xdotool search --sync --onlyvisible --pid "$program" --name "$1" | tail -1
}

mkdir -p "$out"
echo "screenshots:"
start
shot main-window
keys F1
shot help-window "$(newest_window "使用帮助")"
stop

start "$work/工资202612.agf"
shot payroll-window
keys alt+e Return
shot agreement-dialog "$(newest_window "协议号维护")"
stop

start "$work/开户.btk"
shot batch-window
stop
