#!/usr/bin/env bash
# Runs every benchmark pair against its floor in the same run and prints one table of ratios.
# The machine is shared and noisy: only the ratios of one run compare.
#
# usage: bench/run.sh [BUILD_DIR] [PAIRS]     (defaults: build, 5)
# needs: a RelWithDebInfo build with the bench programs, openssl, md5sum, taskset,
#        Debian's python3-openpyxl.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
pairs=${2:-5}
cmake --build "$build" --target ordal ordal-cli bench_inputs bench_text_file bench_cipher \
  bench_record_table bench_gui_grid bench_xlsx_export bench_batch_return_order >/dev/null
exec /usr/bin/python3 "$here/run_pairs.py" "$build" "$pairs"
