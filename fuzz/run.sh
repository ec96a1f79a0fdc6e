#!/usr/bin/env bash
# Builds the codec fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) apart from the main build, seeds it with real backup streams and runs it
# for a bounded time. FUZZ_SECONDS (default 60) sets the time; FUZZ_DIR the work folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_DIR:-$repo/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$work/corpus" "$work/seeds"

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
