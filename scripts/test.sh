#!/usr/bin/env bash
# Builds everything and runs every test: once as built, a short fuzz run of the backup
# expander and the data-file readers, then every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash fuzz/run.sh

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKARV_SANITIZE=ON -DKARV_BENCH=OFF \
  -DKARV_SUITE_DIR="$PWD/build-sanitize/suite" >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -j"$jobs" --output-on-failure
