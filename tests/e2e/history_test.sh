#!/usr/bin/env bash
# Saves undone with karv, in tmux: a category renamed and saved, then every setting
# reset by mistake (17, Y) and saved; `karv undo ZMR.CNF` puts the renamed category
# back, and the reconfigure program shows it. Then the inventory's one entry deleted
# and the empty inventory saved (the file goes); `karv undo INVNTORY.DAT` brings the
# entry back byte for byte. `karv history` lists what was kept.
set -euo pipefail

: "${KARV_BUILD:?KARV_BUILD must name the build directory}"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_setup history

karv="$(cd "$KARV_BUILD" && pwd)/tools/karv/karv"
cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"
menu_prompt="Enter The 'NUMBER' Of Your Selection:"
standin_title=" KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "

# --- Category 1 renamed, saved at F10 --------------------------------------------------
reconfig_start
keys 11 Enter
wait_for "RENAME ALL SALES CATEGORIES"
rub 11
keys -l "Tools"
enters 12
wait_gone "RENAME ALL SALES CATEGORIES"
keys F10
wait_for "$standin_title"
grep -q "^Tools" "$work/ZMR.CNF" || fail "the renamed category was not saved"
renamed=$(cat "$work/ZMR.CNF")

# --- Everything reset by mistake, and saved -----------------------------------------------
reconfig_restart
keys 17 Enter
wait_for "Resets EVERYTHING To The Original Default Settings. Continue? (Y/N):"
keys Y
wait_for "ALL SETTINGS HAVE BEEN RESET TO THE ORIGINAL DEFAULT SETTING:"
keys Enter
wait_for "$menu_prompt"
keys F10
wait_for "$standin_title"
grep -q "^Tools" "$work/ZMR.CNF" && fail "the reset did not reach ZMR.CNF"

# --- karv undo ZMR.CNF --------------------------------------------------------------------
out=$(cd "$work" && "$karv" undo ZMR.CNF) || fail "karv undo ZMR.CNF failed: $out"
echo "$out" | grep -q "ZMR.CNF put back to the version of" || fail "karv undo said: $out"
[ "$(cat "$work/ZMR.CNF")" = "$renamed" ] || fail "ZMR.CNF is not the renamed version"
reconfig_restart
keys 11 Enter
wait_for "RENAME ALL SALES CATEGORIES"
screen | grep -q "Tools" || fail "the reconfigure program does not show the category put back"
keys F1
wait_for "$menu_prompt"

# --- The inventory emptied and saved, then undone --------------------------------------------
{
  printf '%-30s' WIDGET
  printf '\xe8\x03\x00\x00\x00\x00\x00\x3f\xdc\x05\x00\x00\x03\x00'
} >"$work/INVNTORY.DAT"
cp "$work/INVNTORY.DAT" "$priv/INVNTORY.DAT"
keys 2 Enter
wait_for "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
keys e
wait_row 8 "1:  WIDGET"
keys M-d
wait_for "DELETE CURRENT LINE ENTRY? (Y/N):"
keys y
wait_gone "WIDGET"
keys Escape
wait_for "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
keys q
wait_for "SAVE ENTRIES TO THE INVENTORY FILE? (Y/N):"
keys y
wait_for "$menu_prompt"
[ ! -e "$work/INVNTORY.DAT" ] || fail "the empty inventory was not deleted"
out=$(cd "$work" && "$karv" undo INVNTORY.DAT) || fail "karv undo INVNTORY.DAT failed: $out"
cmp -s "$work/INVNTORY.DAT" "$priv/INVNTORY.DAT" || fail "INVNTORY.DAT did not come back"

# --- What karv history lists ------------------------------------------------------------------
list=$("$karv" history "$work")
echo "$list" | grep -qE "^ZMR.CNF .* lines? differ" || fail "karv history lists no ZMR.CNF: $list"
echo "$list" | grep -qE "^INVNTORY.DAT " || fail "karv history lists no INVNTORY.DAT: $list"
echo "history: PASS"
