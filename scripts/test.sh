#!/usr/bin/env bash
# Builds Tarvek and runs the whole test suite. Extra arguments go to CMake's configure step,
# e.g. scripts/test.sh -DTARVEK_SANITIZE=ON with BUILD_DIR=build-sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
