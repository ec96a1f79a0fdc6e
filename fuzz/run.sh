#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) through CMake apart from the main build, seeds the codec's target with real
# backup streams and runs it for a bounded time; then the same for the readers of the
# data files (seeded with whole files of the suite), for the printer-stream reader, for
# the key decoder and for the readers of CSV and settings text. FUZZ_SECONDS (default
# 60), FUZZ_DATA_SECONDS (default 20), FUZZ_PRINTER_SECONDS (default 10),
# FUZZ_KEYS_SECONDS (default 10) and FUZZ_TEXT_SECONDS (default 10) set the times;
# FUZZ_DIR the build and work folder;
# FUZZ_JOBS the build's parallel jobs (6).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_DIR:-$repo/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
data_seconds=${FUZZ_DATA_SECONDS:-20}
printer_seconds=${FUZZ_PRINTER_SECONDS:-10}
keys_seconds=${FUZZ_KEYS_SECONDS:-10}
text_seconds=${FUZZ_TEXT_SECONDS:-10}
mkdir -p "$work/corpus" "$work/seeds" "$work/data-corpus" "$work/data-seeds" \
  "$work/printer-corpus" "$work/keys-corpus" "$work/text-corpus"

cmake -S "$repo" -B "$work" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKARV_FUZZ=ON -DKARV_SANITIZE=ON -DKARV_BENCH=OFF -DKARV_SUITE_DIR="$work/suite" >/dev/null
cmake --build "$work" -j"${FUZZ_JOBS:-6}" --target expand_fuzz data_files_fuzz printer_stream_fuzz \
  key_decoder_fuzz csv_fuzz make_seeds
"$work/fuzz/make_seeds" "$work/seeds" "$work/data-seeds"

cd "$work"
"$work/fuzz/expand_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=16384 -print_final_stats=1 "$work/corpus" "$work/seeds"

"$work/fuzz/data_files_fuzz" -max_total_time="$data_seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=40000 -print_final_stats=1 "$work/data-corpus" "$work/data-seeds"

"$work/fuzz/printer_stream_fuzz" -max_total_time="$printer_seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work/printer-corpus"

"$work/fuzz/key_decoder_fuzz" -max_total_time="$keys_seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=8192 -print_final_stats=1 "$work/keys-corpus"

# A CSV and a settings file to start from: a random text seldom has the header row.
mkdir -p "$work/text-seeds"
printf 'description,wholesale,markup,retail,category\r\n"Bolt, ""hex""",10,0.5,15,3\r\nCaf\xc3\xa9,-0.05,,,10\r\n' \
  >"$work/text-seeds/inventory.csv"
printf 'quantity,description,price,total\r\n2.7,"Washer, ""A2""",0.35,1\r\n,more,,\r\n' >"$work/text-seeds/packlist.csv"
printf 'lpt1 = command:lp -d x\nsound = wav:a.wav\r\nesc_ms = 20\rdrive_a = /m\n' >"$work/text-seeds/karv.conf"
"$work/fuzz/csv_fuzz" -max_total_time="$text_seconds" -timeout=5 -rss_limit_mb=2048 \
  -max_len=40000 -print_final_stats=1 "$work/text-corpus" "$work/text-seeds"
