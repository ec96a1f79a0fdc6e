#!/usr/bin/env bash
# Backups in tmux: the ZMR.EXE stand-in hands over "COMPRESS FILE" and CNFZMR20 makes
# DATA.BAK from a DATA.FIL of a few MB with its report of the three sizes; then
# selection 14: A restores the same bytes from the local DATA.BAK, B makes an
# insurance backup on drive A (KARV_DRIVE_A, a temporary directory), and C brings it
# back from there after showing the drive's directory, after refusing a copy there with
# one byte changed.
set -euo pipefail

: "${KARV_BUILD:?KARV_BUILD must name the build directory}"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_setup backup
export E2E_POLLS=300  # compressing a few MB takes longer under the sanitizers

tool="$(cd "$KARV_BUILD" && pwd)/tools/karvlzw"
run="$work"
floppy="$priv/floppy"  # drive A
keep="$priv/keep"      # the bytes to compare with
mkdir "$floppy" "$keep"
cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$run/"
same_file() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

# A data file of about 3.5 MB: fixed-length records, empty preallocated records and
# some bytes that do not compress.
{
  head -c 2000000 < <(yes 'C00123 SMITH & SONS          1200 MAIN STREET     SPRINGFIELD   00012550')
  head -c 1000000 /dev/zero
  head -c 500000 /dev/urandom
} >"$run/DATA.FIL"
cp "$run/DATA.FIL" "$keep/DATA.FIL"
fil=$(stat -c %s "$run/DATA.FIL")

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
backup_prompt="Make Your Selection: (A/B/C):"
standin_title=" KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "

e2e_start "KARV_DRIVE_A=$floppy HISTFILE=/dev/null PS1='BACKUP> ' bash --norc --noprofile"
wait_for "BACKUP>"

# --- The main program asks for the compressed backup -----------------------------------
# shellcheck disable=SC2016  # expanded by the pane's shell
keys -l './ZMR.EXE; echo "rc=$?" > rc.txt; echo BACKUP-$((40 + 2))'
keys Enter
wait_for "$standin_title"
keys C
wait_for "BackUp File 'DATA.BAK' Has Been Created"
bak=$(stat -c %s "$run/DATA.BAK")
expect_centred 20 "BackUp File 'DATA.BAK' Has Been Created"
expect_centred 21 "DATA.FIL = $fil     DATA.BAK = $bak     SAVINGS = $((fil - bak)) Bytes"
expect_attr 21 40 30/47 "report: black on grey"
expect_centred 16 "Press Any Key To Exit Program: "
[ ! -e "$run/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT left after the compress request"
# The backup is the codec's stream, byte for byte, and checks out.
"$tool" compress "$run/DATA.FIL" "$keep/DATA.BAK" || fail "karvlzw compress failed"
same_file "$run/DATA.BAK" "$keep/DATA.BAK"
"$tool" test "$run/DATA.BAK" >/dev/null || fail "karvlzw test refuses DATA.BAK"
((bak < fil / 3)) || fail "DATA.BAK has $bak bytes for $fil"
keys x
wait_for "BACKUP-42"
[ "$(cat "$run/rc.txt")" = "rc=0" ] || fail "the programs ended with $(cat "$run/rc.txt")"

# --- Selection 14, A: DATA.FIL from the local DATA.BAK ---------------------------------
printf 'damaged records' >"$run/DATA.FIL"
keys -l './CNFZMR20.EXE; echo "rc=$?" > rc.txt; echo RECONF-$((40 + 2))'
keys Enter
wait_for "$menu_prompt"
keys 14 Enter
wait_for "$backup_prompt"
expect_centred 3 "BACKUP DATA FILES"
expect_attr 9 7 93/40 "choice A: yellow on black"
keys A
wait_for "CONTINUE? (Y/N):"
expect_centred 3 " DECOMPRESS AND RENAME BACKUP FILE TO DATA FILE "
keys Y
wait_for "Successful Backup"
expect_centred 9 "Copy & DeCompress DATA.BAK To DATA.FIL"
same_file "$run/DATA.FIL" "$keep/DATA.FIL"
[ "$(cat "$run/DATA.OLD")" = "damaged records" ] || fail "DATA.OLD is not the replaced DATA.FIL"
[ ! -e "$run/DATA.TMP" ] || fail "DATA.TMP left after the restore"
keys Enter
wait_for "$menu_prompt"

# --- B: the insurance backup on drive A ---------------------------------------------------
keys 14 Enter
wait_for "$backup_prompt"
keys B
wait_for "Enter 'TARGET' Drive To Receive Backup File: (A/B/C/D/E/F):"
expect_centred 3 "CREATE INSURANCE BACKUP FILE"
keys A
wait_for "Ready To Make Backup Copy? (Y/N):"
expect_centred 15 "READY TO COPY & COMPRESS 'DATA.FIL' TO DRIVE A:"
expect_centred 16 "Insert 'Insurance Backup' Disk Into Drive A:"
keys Y
wait_for "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL"
same_file "$floppy/DATA.BAK" "$keep/DATA.BAK"
[ ! -e "$run/DATA.TMP" ] || fail "DATA.TMP left after the insurance backup"
keys x
wait_for "$backup_prompt"

# --- C with one byte of the drive's DATA.BAK changed: refused, nothing replaced ------------
printf 'damaged again' >"$run/DATA.FIL"
cp "$run/DATA.BAK" "$keep/LOCAL.BAK"
printf '\377' | dd of="$floppy/DATA.BAK" bs=1 seek=$((bak / 2)) conv=notrunc status=none
restore_from A
wait_for " DAMAGED BACKUP - NOTHING REPLACED: "
expect_centred 23 " DAMAGED BACKUP - NOTHING REPLACED: "
[ "$(cat "$run/DATA.FIL")" = "damaged again" ] || fail "a damaged backup replaced DATA.FIL"
same_file "$run/DATA.BAK" "$keep/LOCAL.BAK"
keys x
wait_for "$backup_prompt"
cp "$keep/DATA.BAK" "$floppy/DATA.BAK"

# --- C: back from drive A, after its directory ---------------------------------------------
rm "$run/DATA.BAK"
keys C
wait_for "Enter 'SOURCE' Drive Of Insurance Backup File: (A/B/C/D/E/F):"
expect_centred 3 "DECOMPRESS, COPY & USE INSURANCE BACKUP FILE"
keys A
wait_for "Ready To Copy A:DATA.BAK File? (Y/N):"
keys Y
wait_for "IS 'DATA.BAK' IN THIS FILE DIRECTORY? (Y/N):"
row 2 | grep -qF " Directory of A:\\" || fail "no directory heading on row 2"
row 4 | grep -qE "^DATA     BAK +$bak " || fail "row 4 does not list DATA.BAK with $bak bytes: $(row 4)"
keys Y
wait_for "BACKUP COMPLETE -- NO ERRORS DETECTED"
expect_attr 17 "$(centred_col 37)" 97/40 "completion: bright white on black"
same_file "$run/DATA.FIL" "$keep/DATA.FIL"
[ ! -e "$run/DATA.BAK" ] || fail "the copied DATA.BAK is still there after the restore"
[ "$(cat "$run/DATA.OLD")" = "damaged again" ] || fail "DATA.OLD is not the DATA.FIL flow C replaced"
[ ! -e "$run/DATA.TMP" ] || fail "DATA.TMP left after the restore"
keys x
wait_for "$backup_prompt"

# --- Out: Esc to the menu, F10 to the stand-in, Q to the shell ---------------------------
keys Escape
wait_for "$menu_prompt"
keys F10
wait_for "$standin_title"
keys Q
wait_for "RECONF-42"
[ "$(cat "$run/rc.txt")" = "rc=0" ] || fail "the programs ended with $(cat "$run/rc.txt")"
left=""
for f in "$run"/* "$run"/.[!.]* "$floppy"/.[!.]*; do
  [ -e "$f" ] || continue
  case ${f##*/} in
    CNFZMR20.EXE | ZMR.EXE | ZMR.CNF | MORETAX.DAT | DATA.FIL | DATA.OLD | rc.txt) ;;
    *) left="$left ${f##*/}" ;;
  esac
done
[ -z "$left" ] || fail "files left behind:$left"

echo "backup: PASS"
