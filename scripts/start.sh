#!/usr/bin/env bash
# Builds the suite and starts the reconfigure program in the business folder, which
# lies outside the source tree (${XDG_DATA_HOME:-~/.local/share}/karv/business, made on
# the first start; the data of an old suite/ folder of the tree is moved there).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD
source scripts/business_folder.sh
bash scripts/deps.sh
programs=$tree/build/suite
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARV_SUITE_DIR="$programs" >/dev/null
cmake --build build -j"$(nproc)" --target suite

folder=$(business_folder_path)
prepare_business_folder "$folder" "$tree/suite" "$programs" "$tree"
# What was said is read before the suite's screen covers it.
if [ -n "$start_news" ] && [ -t 0 ]; then
  read -r -p "start.sh: press Enter to start the suite: " || exit 1
fi
cd "$folder"
status=0
"$programs/CNFZMR20.EXE" || status=$?
say "the settings and data stay in $folder"
exit "$status"
