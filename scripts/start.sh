#!/usr/bin/env bash
# Builds the suite and starts the reconfigure program in the suite directory (suite/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target suite
cd suite
exec ./CNFZMR20.EXE
