#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) over the C++ sources and fails on any finding.
#   scripts/tidy.sh              every file of src/, tests/, bench/ and fuzz/
#   scripts/tidy.sh FILE...      only these files
#   scripts/tidy.sh --changed    the files that differ from main
# The compile commands come from a clang configuration of its own (build-tidy, with the fuzz
# targets and benchmarks); only Qt's generated sources are built there, nothing is compiled.
# A full run costs about 45 CPU-minutes, so it is no step of .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${ORDAL_TIDY_BUILD:-build-tidy}
jobs=${ORDAL_TIDY_JOBS:-$(nproc)}

if [[ ! -f "$dir/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DORDAL_FUZZ=ON -DORDAL_BUILD_BENCH=ON -DORDAL_BUILD_TESTS=ON >/dev/null
else
  # New or removed sources since the last run.
  cmake "$dir" >/dev/null
fi
# The moc and uic outputs the sources include.
mapfile -t autogen < <(ninja -C "$dir" -t targets all | sed -n 's/^\([^:]*_autogen\): .*/\1/p' |
  grep -v '/' | sort -u)
if ! out=$(ninja -C "$dir" -j"$jobs" "${autogen[@]}" 2>&1); then
  echo "$out" | tail -n 30
  echo "tidy: the generated sources could not be made"
  exit 1
fi

files=()
if [[ $# -eq 1 && $1 == --changed ]]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d main -- src tests bench fuzz |
    grep '\.cpp$' || true)
elif [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- src tests bench fuzz | grep '\.cpp$')
fi
if [[ ${#files[@]} -eq 0 ]]; then
  echo "tidy: no files"
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${files[@]}" | sed "s|^|$root/|" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$dir" --quiet >"$log" 2>/dev/null || true
# A header's finding comes once from every file that includes it.
found=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' "$log" | sort -u || true)
if [[ -n $found ]]; then
  echo "$found"
  echo "tidy: $(wc -l <<<"$found") findings in ${#files[@]} files"
  exit 1
fi
echo "tidy: clean, ${#files[@]} files"
