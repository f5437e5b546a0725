#!/usr/bin/env bash
# Builds Tavrel and runs every test: the normal build in build/, then (on CI, or with
# TAVREL_PACKAGE=1) the Debian packages made from it and checked, then (on CI, or with
# TAVREL_SANITIZE=1) a second build with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ that runs the same suites.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/format.sh --check

jobs=$(nproc)
# CI's builds carry line tables only (backtraces keep file and line) and compile a quarter faster.
debug_info=()
if [ "${CI:-}" = "true" ]; then
    debug_info=(-DTAVREL_LINE_DEBUG_INFO=ON)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${debug_info[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

if [ "${CI:-}" = "true" ] || [ "${TAVREL_PACKAGE:-0}" = "1" ]; then
    bash scripts/package.sh
fi

if [ "${CI:-}" = "true" ] || [ "${TAVREL_SANITIZE:-0}" = "1" ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON -DTAVREL_BUILD_BENCH=OFF \
        "${debug_info[@]}"
    cmake --build build-asan -j "$jobs"
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
fi

# The fuzz targets, ten seconds each (a minute in all) from the seed corpus; a finding fails.
if [ "${CI:-}" = "true" ] || [ "${TAVREL_FUZZ:-0}" = "1" ]; then
    bash scripts/fuzz.sh "${TAVREL_FUZZ_SECONDS:-10}"
fi
