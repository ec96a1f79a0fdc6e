#!/usr/bin/env bash
# The users' codec tool: round trips, the empty stream, the check, and the exit status
# and message of each failure.
set -u
tool_name=karvlzw
source "$(dirname "$0")/cli_checks.sh"

run() {  # run ARGS...: sets rc, out, err
  "$tool" "$@" >out.txt 2>err.txt
  rc=$?
  out=$(cat out.txt)
  err=$(cat err.txt)
}

# Records with long runs of spaces, some text, and a stretch of random bytes.
{
  for i in $(seq 1 3000); do printf 'CUST%06d SMITH & SONS %-50s%08d\r\n' "$i" "" $((i * 37)); done
  head -c 200000 /dev/urandom
  for i in $(seq 1 2000); do printf 'invoice %d paid in full\n' "$i"; done
} >DATA.FIL

run compress DATA.FIL DATA.BAK
check "compress exit" 0 "$rc"
check "compress quiet" "" "$err"
run expand DATA.BAK DATA.OUT
check "expand exit" 0 "$rc"
cmp -s DATA.FIL DATA.OUT
check "round trip bytes" 0 $?
run test DATA.BAK
check "test exit" 0 "$rc"
check "test report" "DATA.BAK: ok, $(stat -c %s DATA.BAK) bytes expand to $(stat -c %s DATA.FIL) bytes" "$out"

: >EMPTY
run compress EMPTY EMPTY.BAK
check "empty stream" "80c06030" "$(od -An -tx1 EMPTY.BAK | tr -d ' \n')"

run compress MISSING.FIL X.BAK
check "missing exit" 2 "$rc"
check "missing message" "karvlzw compress: MISSING.FIL -> X.BAK: file not found (status 2)" "$err"
check "missing makes nothing" no "$([ -e X.BAK ] && echo yes || echo no)"

run compress DATA.FIL NODIR/X.BAK
check "no directory exit" 3 "$rc"

# A cut stream: status -1 is exit 1, and the old output stays.
head -c $(($(stat -c %s DATA.BAK) / 2)) DATA.BAK >CUT.BAK
echo "keep me" >OLD.OUT
run expand CUT.BAK OLD.OUT
check "cut exit" 1 "$rc"
check "cut message" "karvlzw expand: CUT.BAK -> OLD.OUT: damaged compressed stream; nothing written (status -1)" "$err"
check "old output kept" "keep me" "$(cat OLD.OUT)"
run test CUT.BAK
check "cut test exit" 1 "$rc"
check "cut test message" "karvlzw test: CUT.BAK: damaged compressed stream (status -1)" "$err"

# Streams that do not end properly, made from the good one: expand never replaces its
# output with them, test fails, and neither touches its input.
head -c 1000000 /dev/urandom >RANDOM.BIN
head -c 45000 RANDOM.BIN >RANDOM45.BIN
cp DATA.BAK LONGTAIL.BAK && head -c 129 /dev/zero >>LONGTAIL.BAK
cp DATA.BAK PADDED.BAK && printf '\032' >>PADDED.BAK && head -c 100 /dev/zero >>PADDED.BAK
for input in CUT.BAK RANDOM.BIN RANDOM45.BIN LONGTAIL.BAK; do
  sum=$(sha256sum <$input)
  echo "keep me" >OLD.OUT
  run expand $input OLD.OUT
  check "$input: expand refused" 1 "$rc"
  check "$input: old output kept" "keep me" "$(cat OLD.OUT)"
  run test $input
  check "$input: test fails" 1 "$rc"
  check "$input: input untouched" "$sum" "$(sha256sum <$input)"
done
run test LONGTAIL.BAK
check "long tail message" "karvlzw test: LONGTAIL.BAK: damaged compressed stream: it ends more than 128 bytes before the file does (status -1)" "$err"
run test PADDED.BAK
check "a ^Z and padding are no damage" 0 "$rc"
run expand PADDED.BAK PADDED.OUT
cmp -s DATA.FIL PADDED.OUT
check "padded stream expands whole" 0 $?

# A DATA.BAK with the DATA.CHK the program writes beside it: checked as the restores
# check it. CRC-32 (zlib's) is the one in a gzip trailer.
crc32() { gzip -c "$1" | tail -c8 | head -c4 | od -An -tx4 | tr -d ' \n' | tr a-f A-F; }
side_file() {  # side_file BAK FIL: the DATA.CHK for them
  printf 'KARV BACKUP CHECK 1\r\nDATA.BAK %s %s\r\nDATA.FIL %s %s\r\n' \
    "$(stat -c %s "$1")" "$(crc32 "$1")" "$(stat -c %s "$2")" "$(crc32 "$2")"
}
mkdir checked
cp DATA.BAK checked/DATA.BAK
side_file DATA.BAK DATA.FIL >checked/DATA.CHK
run test checked/DATA.BAK
check "with its DATA.CHK" 0 "$rc"
size=$(stat -c %s DATA.BAK)
for at in $((size / 10)) $((size / 2)) $((size * 9 / 10)); do
  printf '\125' | dd of=checked/DATA.BAK bs=1 seek=$at conv=notrunc status=none
done
sum=$(sha256sum <checked/DATA.BAK)
echo "keep me" >OLD.OUT
run expand checked/DATA.BAK OLD.OUT
check "bytes changed: expand refused" 1 "$rc"
check "bytes changed: old output kept" "keep me" "$(cat OLD.OUT)"
run test checked/DATA.BAK
check "bytes changed: test fails" 1 "$rc"
check "bytes changed: message" "karvlzw test: checked/DATA.BAK: damaged: it differs from the DATA.CHK beside it (status -1)" "$err"
check "bytes changed: input untouched" "$sum" "$(sha256sum <checked/DATA.BAK)"
cp DATA.BAK checked/DATA.BAK
side_file CUT.BAK DATA.FIL >checked/DATA.CHK  # the DATA.CHK of another backup
run test checked/DATA.BAK
check "another backup's DATA.CHK: test stops" 1 "$rc"
check "another backup's DATA.CHK: message" "karvlzw test: checked/DATA.BAK: the DATA.CHK beside it is for another backup (delete it to use this one) (status -1)" "$err"
rm checked/DATA.CHK
run test checked/DATA.BAK
check "DATA.CHK deleted: as before" 0 "$rc"

# The names the wrong way round: DATA.FIL is no stream, and DATA.BAK stays as it was.
sum=$(sha256sum <DATA.BAK)
run expand DATA.FIL DATA.BAK
check "swapped names refused" 1 "$rc"
check "swapped names keep DATA.BAK" "$sum" "$(sha256sum <DATA.BAK)"
# OUT the very file IN is, by any name: refused before anything is read or written.
ln -s DATA.BAK LINK.BAK
ln DATA.BAK HARD.BAK
for dest in DATA.BAK LINK.BAK HARD.BAK; do
  run expand DATA.BAK $dest
  check "expand into $dest (IN itself)" 64 "$rc"
  run compress DATA.BAK $dest
  check "compress into $dest (IN itself)" 64 "$rc"
  check "$dest: DATA.BAK untouched" "$sum" "$(sha256sum <DATA.BAK)"
done
check "same-file message" "karvlzw compress: DATA.BAK -> HARD.BAK: OUT is IN itself; nothing written" "$err"

run frobnicate A B
check "usage exit" 64 "$rc"
run test
check "usage without file" 64 "$rc"

checks_done
