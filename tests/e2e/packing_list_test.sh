#!/usr/bin/env bash
# A packing list made from the reconfigure program, in tmux: selection 4 hands over to
# ZMR_2, a new list is named (its file exists at once), three lines are typed (the
# second taken from the inventory pop-up), the list is printed to a file: printer, the
# quit question answered Y, and the stand-in main program comes up. The *.PKL file
# then holds the three lines byte for byte, and the printed page the lines built here.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup packlist

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR_2.EXE" "$KARV_SUITE/ZMR.EXE" "$work/"
# One inventory entry: WIDGET, wholesale 10.00, mark-up .23, retail 12.30, category 3.
{
  printf '%-30s' WIDGET
  printf '\xe8\x03\x00\x00\xae\x47\x6b\x3e\xce\x04\x00\x00\x03\x00'
} >"$work/INVNTORY.DAT"

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
list_menu="Enter The 1st 'LETTER' Of Your Selection: (C/D/E/L/P/S):"

e2e_start "./CNFZMR20.EXE; echo rc=\$? > rc.txt; sleep 600"
wait_for "$menu_prompt"
keys 4 Enter
wait_for "Enter FILE NAME Of Packing List To Be Created Or Edited:"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT is still there"

# --- A new list: the file is there before anything is typed ---------------------------
typed order7
keys Enter
wait_for "$list_menu"
wait_row 25 "WorkList = order7.PKL"
[ -f "$work/order7.PKL" ] && [ ! -s "$work/order7.PKL" ] || fail "order7.PKL was not created empty"

# --- Three lines, the second from the inventory ----------------------------------------
keys e
wait_for "PACKING LIST TOTAL = \$ 0.00"
typed 3; keys Enter; typed BOLTS; keys Enter; typed 1.5; keys Enter
wait_row 8 "1:   3---- BOLTS"
wait_for "PACKING LIST TOTAL = \$ 4.50"
keys Enter F5
wait_for "Inventory List"
wait_row 8 "1:    WIDGET------------------------       12.30    3"
keys Enter
wait_gone "Inventory List"
wait_row 9 "WIDGET------------------------------ \$     12.30"
typed 2; keys Enter Enter Enter
wait_for "PACKING LIST TOTAL = \$ 29.10"
typed 1; keys Enter; typed NUTS; keys Enter; typed .25; keys Enter
wait_for "PACKING LIST TOTAL = \$ 29.35"
row 10 | grep -qF "3:   1---- NUTS$(printf '%.0s-' {1..32}) \$      0.25 \$      0.25" ||
  fail "line 3"
keys Escape
wait_for "$list_menu"

# --- The printout ------------------------------------------------------------------------
keys p
wait_for "Enter CUSTOMER NAME Or ID#"
typed ACME; keys Enter
wait_for "Enter Title ID # Of This Packing List..:"
keys BSpace; typed 7; keys Enter
wait_for "Enter The Number Of Copies To Be Printed:"
keys Enter
wait_for "Press 'ENTER' When Your Printer Is Ready..."
keys Enter
wait_for "$list_menu"

# --- Quit with Y: the stand-in main program --------------------------------------------
keys q
wait_for "QUIT - SAVE ANY CHANGES IN THIS PACKING LIST FILE? (Y/N):"
keys y
wait_for " KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "

# --- The list, byte for byte -------------------------------------------------------------
line() {  # quantity as 4 bytes, description, price and total as 4 bytes each
  printf '%b' "$1"
  printf '%-36s' "$2"
  printf '%b' "$3$4"
}
{
  line '\x00\x00\x40\x40' BOLTS '\x96\x00\x00\x00' '\xc2\x01\x00\x00'  # 3 x 1.50 = 4.50
  line '\x00\x00\x00\x40' WIDGET '\xce\x04\x00\x00' '\x9c\x09\x00\x00' # 2 x 12.30 = 24.60
  line '\x00\x00\x80\x3f' NUTS '\x19\x00\x00\x00' '\x19\x00\x00\x00'   # 1 x 0.25
} >"$work/expected.pkl"
if ! cmp -s "$work/expected.pkl" "$work/order7.PKL"; then
  od -An -tx1 "$work/order7.PKL" >&2
  fail "order7.PKL differs from the three lines"
fi

# --- The printed page, line by line --------------------------------------------------------
printed="$work/LPT1.PRN"
[ -f "$printed" ] || fail "nothing was printed"
blanks() { printf '%*s' "$1" ''; }
# Text centred on the printed line, from print position $2 on.
centred_from() {
  local text=$1 col
  col=$(centred_col "${#text}")
  printf '%s%s' "$(blanks $((col - $2)))" "$text"
}
heading() { sed -n "$1p" "$work/ZMR.CNF" | sed 's/[ \r]*$//'; }  # entry n is line n + 1
today=$(date +%m/%d/%y)
first=$(heading 33)
col=$(centred_col "${#first}")
expect_line "$printed" 1 "$(printf '\x12')$today$(centred_from "$first" 10)$(blanks $((72 - col - ${#first})))PAGE:       1"
for n in 2 3 4 5 6; do
  expect_line "$printed" "$n" "$(centred_from "$(heading $((32 + n)))" 1)"
done
expect_line "$printed" 7 ""
expect_line "$printed" 8 "$(centred_from "Customer: ACME - PACKING LIST #7  TOTAL = \$ 29.35" 1)"
expect_line "$printed" 10 "Ref#    Quant$(blanks 15)Description$(blanks 16)Price Each$(blanks 9)Total"
expect_line "$printed" 12 "   |"
dots() { local d=$1; while [ ${#d} -lt 36 ]; do d="$d."; done; printf '%s' "$d"; }
expect_line "$printed" 13 "1  |        3   $(dots BOLTS)  \$      1.50   \$      4.50"
expect_line "$printed" 14 "2  |        2   $(dots WIDGET)  \$     12.30   \$     24.60"
expect_line "$printed" 15 "3  |        1   $(dots NUTS)  \$      0.25   \$      0.25"
expect_line "$printed" 16 "4  |  "
expect_line "$printed" 60 "48 |  "
expect_line "$printed" 61 "$(printf '\x0c')"
[ "$(wc -l <"$printed")" = 61 ] || fail "the printout is not one page of 60 lines and the eject"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT was left behind"
leftovers=$(find "$work" -maxdepth 1 -name '.*.tmp' | wc -l)
[ "$leftovers" = 0 ] || fail "temporary files left in the directory"

echo "packing list e2e: ok"
