#!/usr/bin/env bash
# The tools say why a file was not written, in the suite's words: a folder the user may
# not write (as nobody when run as root), a full disk and a read-only disk (small
# in-memory disks, where this user may mount them). Each part that cannot run here is
# skipped, saying so.
set -u
tool_name=csv/karvcsv
source "$(dirname "$0")/cli_checks.sh"
csv=$tool
pdf="$(cd "${KARV_BUILD:?}" && pwd)/tools/karvpdf"
[ -x "$pdf" ] || { echo "FAIL: $pdf is not built"; exit 1; }

run() {  # run TOOL ARGS...: sets rc, err
  "$@" >"$dir/out.txt" 2>"$dir/err.txt"
  rc=$?
  err=$(cat "$dir/err.txt")
}

printf 'Description,Wholesale,Markup,Retail,Category\r\nBOLT,10,0.5,,3\r\n' >sheet.csv
run "$csv" import sheet.csv INVNTORY.DAT
check "import" 0 "$rc"
printf 'A PRINTED PAGE\r\n\x0c' >LPT1.PRN

# --- A folder the user may not write ---------------------------------------------------
as_user=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
fi
mkdir closed
cp INVNTORY.DAT sheet.csv LPT1.PRN closed/
chmod 755 "$dir"
chmod 555 closed
if [ "$(id -u)" = 0 ] && [ ${#as_user[@]} = 0 ]; then
  echo "SKIP: no setpriv to run as another user than root"
else
  cd closed
  run "${as_user[@]}" "$csv" import sheet.csv INVNTORY.DAT
  check "closed folder import exit" 5 "$rc"
  check "closed folder import message" "karvcsv: INVNTORY.DAT: access denied" "$err"
  run "${as_user[@]}" "$csv" export INVNTORY.DAT OUT.CSV
  check "closed folder export message" "karvcsv: OUT.CSV: access denied" "$err"
  run "${as_user[@]}" "$pdf" LPT1.PRN OUT.PDF
  check "closed folder pdf exit" 73 "$rc"
  check "closed folder pdf message" "karvpdf: OUT.PDF: access denied" "$err"
  check "closed folder untouched" "INVNTORY.DAT LPT1.PRN sheet.csv" "$(echo $(ls))"
  cd "$dir"
fi
chmod 755 closed

# --- A full disk and a read-only disk ----------------------------------------------------
mkdir full readonly
if mount -t tmpfs -o size=64k karv-test full 2>/dev/null; then
  dd if=/dev/zero of=full/fill bs=4k 2>/dev/null
  run "$csv" export INVNTORY.DAT full/OUT.CSV
  check "full disk export exit" 1 "$rc"
  check "full disk export message" "karvcsv: full/OUT.CSV: disk full" "$err"
  run "$csv" import sheet.csv full/AGAIN.DAT
  check "full disk import message" "karvcsv: full/AGAIN.DAT: disk full" "$err"
  run "$pdf" LPT1.PRN full/OUT.PDF
  check "full disk pdf exit" 73 "$rc"
  check "full disk pdf message" "karvpdf: full/OUT.PDF: disk full" "$err"
  check "full disk: nothing left behind" "fill" "$(ls -A full)"
  umount full
else
  echo "SKIP: no right to mount a small disk here (full disk)"
fi
if mount -t tmpfs -o size=64k,ro karv-test readonly 2>/dev/null; then
  run "$csv" export INVNTORY.DAT readonly/OUT.CSV
  check "read-only export exit" 19 "$rc"
  check "read-only export message" "karvcsv: readonly/OUT.CSV: read-only file system" "$err"
  run "$pdf" LPT1.PRN readonly/OUT.PDF
  check "read-only pdf message" "karvpdf: readonly/OUT.PDF: read-only file system" "$err"
  umount readonly
else
  echo "SKIP: no right to mount a small disk here (read-only disk)"
fi

checks_done
