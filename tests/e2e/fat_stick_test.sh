#!/usr/bin/env bash
# Real FAT file systems, mounted through FUSE as a user's stick would be: karvlzw
# compresses, tests and expands onto FAT12, FAT16 and FAT32; selection 14 makes an
# insurance backup on a FAT16 stick as drive A (flow B), brings it back (flow C) and
# restores from the local DATA.BAK (flow A); then the suite runs from a business folder
# kept on a FAT32 stick and saves its settings, an inventory and a packing list there.
# FAT keeps no Unix modes or owners: the file system refuses those steps.
#
# Skipped (status 77), saying why, where FUSE or the FAT tools are not available.
set -euo pipefail

: "${KARV_BUILD:?KARV_BUILD must name the build directory}"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

skip() {
  echo "fat_stick: SKIPPED: $*"
  exit 77
}
command -v fusefat >/dev/null || skip "fusefat is not installed"
command -v mkfs.vfat >/dev/null || skip "mkfs.vfat (dosfstools) is not installed"
[ -c /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse is not available here"

e2e_setup fat
export E2E_POLLS=300
tool="$(cd "$KARV_BUILD" && pwd)/tools/karvlzw"
same_file() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

mounts=()
unmount_all() {
  local m
  # The pane's shell may stand in a stick's folder: it goes first.
  tmux -L "$sock" kill-server 2>/dev/null || true
  for m in "${mounts[@]}"; do
    for _ in 1 2 3 4 5; do
      fusermount -u "$m" 2>/dev/null || umount "$m" 2>/dev/null || { sleep 0.2; continue; }
      break
    done
  done
}
trap 'unmount_all; e2e_cleanup' EXIT

# A FAT image of the given type and size (MiB), mounted read-write at $priv/NAME.
stick() {
  local name=$1 fat=$2 mib=$3
  truncate -s "${mib}M" "$priv/$name.img"
  mkfs.vfat -F "$fat" -n "${name^^}" "$priv/$name.img" >/dev/null
  mkdir "$priv/$name"
  fusefat -o rw+ "$priv/$name.img" "$priv/$name" >/dev/null 2>&1 ||
    skip "fusefat could not mount a FAT$fat image"
  mounts+=("$priv/$name")
  # The file system refuses mode changes: the case this test is about.
  : >"$priv/$name/PROBE"
  if chmod 600 "$priv/$name/PROBE" 2>/dev/null; then echo "note: FAT$fat took a chmod"; fi
  rm -f "$priv/$name/PROBE"
}

# A data file of about 1.2 MB: records, empty records and bytes that do not compress.
{
  head -c 700000 < <(yes 'C00123 SMITH & SONS          1200 MAIN STREET     SPRINGFIELD   00012550')
  head -c 300000 /dev/zero
  head -c 200000 /dev/urandom
} >"$priv/DATA.FIL"

# --- karvlzw onto every FAT type ------------------------------------------------------
for fat in 12 16 32; do
  case $fat in 12) mib=8 ;; 16) mib=16 ;; *) mib=40 ;; esac
  stick "lzw$fat" "$fat" "$mib"
  d="$priv/lzw$fat"
  "$tool" compress "$priv/DATA.FIL" "$d/DATA.BAK" || fail "karvlzw compress onto FAT$fat"
  "$tool" test "$d/DATA.BAK" >/dev/null || fail "karvlzw test on FAT$fat"
  "$tool" expand "$d/DATA.BAK" "$d/DATA.FIL" || fail "karvlzw expand on FAT$fat"
  same_file "$d/DATA.FIL" "$priv/DATA.FIL"
  # Replacing what is there works the same.
  "$tool" compress "$priv/DATA.FIL" "$d/DATA.BAK" || fail "karvlzw compress over a backup on FAT$fat"
done

# --- Selection 14 with a FAT16 stick as drive A ---------------------------------------
stick floppy 16 16
floppy="$priv/floppy"
keep="$priv/keep"
mkdir "$keep"
cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"
cp "$priv/DATA.FIL" "$work/DATA.FIL"
"$tool" compress "$priv/DATA.FIL" "$keep/DATA.BAK"

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
backup_prompt="Make Your Selection: (A/B/C):"
e2e_start "KARV_DRIVE_A=$floppy HISTFILE=/dev/null PS1='FAT> ' bash --norc --noprofile"
wait_for "FAT>"
keys -l './CNFZMR20.EXE; echo "rc=$?" > rc.txt; echo FLOWS-$((40 + 2))'
keys Enter
wait_for "$menu_prompt"

# B: the insurance backup on the stick.
keys 14 Enter
wait_for "$backup_prompt"
insurance_backup_to A
wait_for "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL"
same_file "$floppy/DATA.BAK" "$keep/DATA.BAK"
keys x
wait_for "$backup_prompt"

# C: back from the stick.
printf 'damaged' >"$work/DATA.FIL"
rm -f "$work/DATA.BAK"
restore_from A
wait_for "BACKUP COMPLETE -- NO ERRORS DETECTED"
same_file "$work/DATA.FIL" "$priv/DATA.FIL"
keys x
wait_for "$backup_prompt"
keys Escape
wait_for "$menu_prompt"
keys F10
wait_for "(STAND-IN)"
keys Q
wait_for "FLOWS-42"
[ "$(cat "$work/rc.txt")" = "rc=0" ] || fail "the programs ended with $(cat "$work/rc.txt")"

# A: the local DATA.BAK on the stick, restored there: the whole business folder on FAT.
stick shop 32 256
shop="$priv/shop"
cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$shop/"
cp "$keep/DATA.BAK" "$shop/DATA.BAK"
printf 'damaged records' >"$shop/DATA.FIL"
keys -l "cd '$shop' && ./CNFZMR20.EXE; echo \"rc=\$?\" > '$work/rc.txt'; echo SHOP-\$((40 + 2))"
keys Enter
wait_for "$menu_prompt"
keys 14 Enter
wait_for "$backup_prompt"
keys A
wait_for "CONTINUE? (Y/N):"
keys Y
wait_for "Successful Backup"
same_file "$shop/DATA.FIL" "$priv/DATA.FIL"
keys Enter
wait_for "$menu_prompt"

# --- The suite saving its files on the stick --------------------------------------------
# An inventory entry, saved at the quit question.
keys 2 Enter
wait_for "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
keys e
wait_for "Description                     Wholesale  MkUp     Retail   Cat"
typed WIDGET; keys Enter; typed 10; keys Enter; typed .5; keys Enter; typed 3; keys Enter
wait_row 8 "1:  WIDGET"
keys Escape
wait_for "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
keys q
wait_for "SAVE ENTRIES TO THE INVENTORY FILE? (Y/N):"
keys y
wait_for "$menu_prompt"
[ "$(stat -c %s "$shop/INVNTORY.DAT")" = 44 ] || fail "INVNTORY.DAT on the stick is not one record"
head -c 6 "$shop/INVNTORY.DAT" | grep -qF WIDGET || fail "INVNTORY.DAT does not hold WIDGET"

# A packing list of one line, saved at its quit question.
keys 4 Enter
wait_for "Enter FILE NAME Of Packing List To Be Created Or Edited:"
typed ORDER1
keys Enter
wait_for "Enter The 1st 'LETTER' Of Your Selection: (C/D/E/L/P/S):"
keys e
wait_for "PACKING LIST TOTAL = \$ 0.00"
typed 3; keys Enter; typed BOLTS; keys Enter; typed 1.5; keys Enter
wait_for "PACKING LIST TOTAL = \$ 4.50"
keys Escape
wait_for "Enter The 1st 'LETTER' Of Your Selection: (C/D/E/L/P/S):"
keys q
wait_for "QUIT - SAVE ANY CHANGES IN THIS PACKING LIST FILE? (Y/N):"
keys y
wait_for "(STAND-IN)"
keys Q
wait_for "SHOP-42"
[ "$(cat "$work/rc.txt")" = "rc=0" ] || fail "the programs ended with $(cat "$work/rc.txt")"
[ "$(stat -c %s "$shop/ORDER1.PKL")" = 48 ] || fail "ORDER1.PKL on the stick is not one line"
# The settings the launches saved: ZMR.CNF of 101 lines, MORETAX.DAT of 96 codes.
[ "$(tr -cd '\n' <"$shop/ZMR.CNF" | wc -c)" = 101 ] || fail "ZMR.CNF on the stick is not whole"
[ "$(stat -c %s "$shop/MORETAX.DAT")" = 10176 ] || fail "MORETAX.DAT on the stick is not whole"
# An import over the inventory keeps the old one in the stick's history, by a copy:
# FAT has no hard links.
csvtool="$(cd "$KARV_BUILD" && pwd)/tools/csv/karvcsv"
cp "$shop/INVNTORY.DAT" "$priv/INVNTORY.DAT"
"$csvtool" export "$shop/INVNTORY.DAT" "$priv/inv.csv" || fail "karvcsv export from the stick"
sed -i 's/WIDGET/GADGET/' "$priv/inv.csv"
"$csvtool" import "$priv/inv.csv" "$shop/INVNTORY.DAT" || fail "karvcsv import onto the stick"
head -c 6 "$shop/INVNTORY.DAT" | grep -qF GADGET || fail "the import did not reach the stick"
kept=("$shop"/.karv-history/INVNTORY.DAT~*)
[ ${#kept[@]} = 1 ] && [ -f "${kept[0]}" ] || fail "no version of INVNTORY.DAT kept on the stick"
cmp -s "${kept[0]}" "$priv/INVNTORY.DAT" || fail "the version kept on the stick differs"
for f in "$shop"/.[!.]*; do
  [ -e "$f" ] || continue
  [ "${f##*/}" = .karv-history ] && continue
  fail "left behind on the stick: ${f##*/}"
done

echo "fat_stick: PASS"
