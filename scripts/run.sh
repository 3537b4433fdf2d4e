#!/usr/bin/env bash
# Builds the program and starts the desktop program on the shipped default configuration.
# A file named on the command line is opened (or handed to the copy already running).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec build/bin/ordal "$@"
