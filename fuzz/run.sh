#!/usr/bin/env bash
# Builds the codec fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) apart from the main build, seeds it with real backup streams and runs it
# for a bounded time; then the same for the readers of the data files. FUZZ_SECONDS
# (default 60) and FUZZ_DATA_SECONDS (default 20) set the times; FUZZ_DIR the work folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_DIR:-$repo/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
data_seconds=${FUZZ_DATA_SECONDS:-20}
mkdir -p "$work/corpus" "$work/seeds" "$work/data-corpus"

sources=("$repo/common/files/lzw.cpp" "$repo/common/files/fileops.cpp")
flags=(-std=c++20 -O1 -g -I"$repo" -fno-omit-frame-pointer)
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

clang++ "${flags[@]}" "${sanitize[@]}" -fsanitize=fuzzer \
  "$repo/fuzz/expand_fuzz.cpp" "${sources[@]}" -o "$work/expand_fuzz"
clang++ "${flags[@]}" "${sanitize[@]}" "$repo/fuzz/make_seeds.cpp" "${sources[@]}" \
  -o "$work/make_seeds"
"$work/make_seeds" "$work/seeds"

cd "$work"
"$work/expand_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=16384 -print_final_stats=1 "$work/corpus" "$work/seeds"

data_sources=("$repo/common/suite/settings_table.cpp" "$repo/common/suite/tax_codes.cpp"
              "$repo/common/text/dos_lines.cpp" "$repo/common/text/text.cpp"
              "$repo/invpack/inventory_file.cpp" "$repo/common/files/fileops.cpp")
clang++ "${flags[@]}" "${sanitize[@]}" -fsanitize=fuzzer \
  "$repo/fuzz/data_files_fuzz.cpp" "${data_sources[@]}" -o "$work/data_files_fuzz"
"$work/data_files_fuzz" -max_total_time="$data_seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=40000 -print_final_stats=1 "$work/data-corpus"
