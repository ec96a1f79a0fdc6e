#!/usr/bin/env bash
# ZMR_2's inventory list printed through print commands that keep the program waiting,
# in tmux. A command that takes 4 s: Esc, Esc and "e" typed meanwhile answer nothing
# (the first Esc asks whether to stop, the second says no, "e" is dropped), the menu
# stays and the inventory file is untouched. A command that never ends: Esc, then Y,
# stops it and the screen says how much the command read.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup slowprint

cp "$KARV_SUITE/ZMR_2.EXE" "$work/"
{
  printf 'KARV++ 2.0\r\n'
  for n in $(seq 1 100); do
    if [ "$n" = 86 ]; then printf 'LPT1: = DOT MATRIX\r\n'; else printf '\r\n'; fi
  done
} >"$work/ZMR.CNF"
for item in "FIRST ITEM" "SECOND ITEM" "THIRD ITEM"; do
  printf '%-30s' "$item"
  head -c 14 /dev/zero
done >"$work/INVNTORY.DAT"
before=$(md5sum <"$work/INVNTORY.DAT")
hand_over() { printf 'INVENTORY\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n' >"$work/RUNWHAT.DAT"; }
menu_prompt="Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"

start_printing() {  # the print command line, and e2e_start or e2e_respawn
  hand_over
  "$2" "KARV_LPT1='command:$1' ./ZMR_2.EXE"
  wait_for "$menu_prompt"
  keys p
  wait_for "Hit 'ENTER' When Your Printer Is Ready..."
  keys Enter
  wait_for "PRINTER LPT1: STILL PRINTING"
}

# --- A command that takes 4 s -----------------------------------------------------------
start_printing "sleep 4" e2e_start
keys Escape
wait_for "STOP PRINTING? (Y/N):"
keys Escape
wait_gone "STOP PRINTING? (Y/N):"
keys e
wait_gone "STILL PRINTING"
wait_for "$menu_prompt"
screen | grep -qF "Wholesale  MkUp" && fail "the e opened the editor"
screen | grep -qF "SAVE ENTRIES" && fail "a key answered the save question"
screen | grep -qF "ERROR" && fail "the job was reported as failed"
[ "$(md5sum <"$work/INVNTORY.DAT")" = "$before" ] || fail "INVNTORY.DAT changed"

# --- A command that never ends ----------------------------------------------------------
start_printing "sleep 987" e2e_respawn
keys Escape
wait_for "STOP PRINTING? (Y/N):"
keys y
wait_for "PRINTER LPT1: PRINTING STOPPED"
# Every byte of the list went into the command's pipe, but it never read them: none
# counts as sent.
screen | grep -qE ' 0 OF [1-9][0-9]* BYTES WERE SENT' || fail "the sent bytes are not told"
pgrep -a -x sleep | grep -q " 987$" && fail "the print command is still running"
keys Space
wait_gone "PRINTING STOPPED"
wait_for "$menu_prompt"
[ "$(md5sum <"$work/INVNTORY.DAT")" = "$before" ] || fail "INVNTORY.DAT changed"

echo "slow printer e2e: ok"
