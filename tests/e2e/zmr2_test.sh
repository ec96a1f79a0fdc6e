#!/usr/bin/env bash
# The inventory program reached from the reconfigure program, in tmux: selection 2
# hands over to ZMR_2, four entries are typed (the retail worked out from the
# mark-up in exact decimal), the list is sorted, the quit question answered Y after
# keys that are no answer, and the reconfigure program's menu comes back. INVNTORY.DAT
# then holds the four sorted records byte for byte, and the hand-over note is gone. A
# note padded with blanks and ended by ^Z starts the inventory manager all the same.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup zmr2

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR_2.EXE" "$KARV_SUITE/ZMR.EXE" "$work/"

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
inventory_prompt="Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"

e2e_start "./CNFZMR20.EXE; echo rc=\$? > rc.txt; sleep 600"
wait_for "$menu_prompt"

# --- Selection 2: the hand-over ------------------------------------------------------
keys 2 Enter
wait_for "$inventory_prompt"
wait_for "INVENTORY MANAGER FOR KARV-PLUS(+)"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT is still there"

# --- Three entries --------------------------------------------------------------------
keys e
wait_for "Description                     Wholesale  MkUp     Retail   Cat"
wait_row 25 "INSERT: Alt+I     DELETE: Alt+D"
# Entry 1: description, wholesale, mark-up, category; the retail follows the mark-up.
typed pear; keys Enter; typed 1.25; keys Enter; typed .5; keys Enter; typed 2; keys Enter
wait_row 8 "1:  pear--------------------------  \$     1.25  0.50%  \$     1.88  2"
typed Apple; keys Enter; typed 10; keys Enter; typed 0.5; keys Enter; typed 3; keys Enter
wait_row 9 "2:  Apple-------------------------  \$    10.00  0.50%  \$    15.00  3"
# No mark-up: the retail is the wholesale price.
typed apple; keys Enter; typed 2; keys Enter Enter Enter
wait_row 10 "3:  apple-------------------------  \$     2.00"
row 10 | grep -qF '$     2.00' || fail "entry 3 retail"
# 1.15 at .5 is 1.725: exact decimal, the half away from zero.
typed bolt; keys Enter; typed 1.15; keys Enter; typed .5; keys Enter Enter
wait_row 11 "4:  bolt--------------------------  \$     1.15  0.50%  \$     1.73"
keys Escape
wait_for "$inventory_prompt"

# --- Sort: capitals first ---------------------------------------------------------------
keys s
wait_for "FILE HAS BEEN SORTED:"
keys y
wait_for "$inventory_prompt"
keys e
wait_row 11 "4:  pear"
row 8 | grep -qF "1:  Apple" || fail "Apple is not first after the sort"
row 9 | grep -qF "2:  apple" || fail "apple is not second after the sort"
row 10 | grep -qF "3:  bolt" || fail "bolt is not third after the sort"
keys Escape
wait_for "$inventory_prompt"

# --- Quit with Y, back in the reconfigure program ---------------------------------------
keys q
wait_for "SAVE ENTRIES TO THE INVENTORY FILE? (Y/N):"
# Keys that are no answer leave the question up (the file below shows Y then saved).
keys Down NPage F5 x
keys y
wait_for "$menu_prompt"
wait_for "RECONFIGURE PROGRAM"

# --- The file, byte for byte --------------------------------------------------------------
record() {  # description, then the 14 number bytes as hex escapes
  printf '%-30s' "$1"
  printf '%b' "$2"
}
{
  record Apple '\xe8\x03\x00\x00\x00\x00\x00\x3f\xdc\x05\x00\x00\x03\x00'
  record apple '\xc8\x00\x00\x00\x00\x00\x00\x00\xc8\x00\x00\x00\x00\x00'
  record bolt '\x73\x00\x00\x00\x00\x00\x00\x3f\xad\x00\x00\x00\x00\x00'
  record pear '\x7d\x00\x00\x00\x00\x00\x00\x3f\xbc\x00\x00\x00\x02\x00'
} >"$work/expected.dat"
[ -f "$work/INVNTORY.DAT" ] || fail "INVNTORY.DAT was not written"
if ! cmp -s "$work/expected.dat" "$work/INVNTORY.DAT"; then
  od -An -tx1 "$work/INVNTORY.DAT" >&2
  fail "INVNTORY.DAT differs from the four sorted records"
fi
[ "$(stat -c %s "$work/INVNTORY.DAT")" = 176 ] || fail "INVNTORY.DAT is not 176 bytes"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT was left behind"
[ ! -e "$work/LPT1.PRN" ] || fail "something was printed"
leftovers=$(find "$work" -maxdepth 1 -name '*.tmp' -o -maxdepth 1 -name '*~' | wc -l)
[ "$leftovers" = 0 ] || fail "temporary files left in the directory"

# --- A hand-over note from another DOS-era program: blanks and ^Z after INVENTORY ----
printf 'INVENTORY  \x1a' >"$work/RUNWHAT.DAT"
e2e_respawn ./ZMR_2.EXE
wait_for "$inventory_prompt"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "the padded RUNWHAT.DAT is still there"

echo "zmr2 e2e: ok"
