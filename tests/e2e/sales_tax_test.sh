#!/usr/bin/env bash
# Sets two sales taxes in CNFZMR20 running in tmux (names typed in lower case, a primary
# rate per category), goes on into the secondary tax grid, names and rates code 2,
# edits code 1, leaves with F10 to the main menu and with F10 again to ZMR.EXE; then
# checks the MORETAX.DAT records and the ZMR.CNF tax entries byte for byte, and that a
# second run shows them back.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup salestax

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"

# The rates typed for categories 1 to 12, then the rate charged on the other tax.
rates=(.01 .02 .03 .04 .05 .06 .07 .08 .09 .10 .11 .12 .0625)

reconfig_start
keys 12 Enter
wait_for "How Many Sales Taxes For Your Area? (0/1/2):"
keys 2
wait_for "SALES TAX NAMES"
rub 9
keys -l "provincial"
keys Enter
rub 10
keys -l "city levy"
keys Enter
wait_for "RESET PRIMARY SALESTAX PARAMETERS"
expect_text 17 58 ".0"                           # category 12: "0" shown as ".0"
expect_text 18 16 "Tax Rate Charged Upon 'OTHER TAX'.....:"
for rate in "${rates[@]}"; do
  rub 7
  keys -l "$rate"
  keys Enter
done

# Two taxes: the secondary routine opens with its explanation, then the menu.
wait_for "SECONDARY SALES TAXES - \"CITY LEVY\""
wait_for "Press Any Key To Continue..."
keys Space
wait_for "Enter Your Selection: (E/P/Q):"
keys e
wait_for "[ Page 1 ]"
expect_text 8 14 "<Original>"

# Code 2: a name and two rates; the other ten are passed.
keys Right Enter
keys -l "Lakeside"
keys Enter BSpace
keys -l ".02"
keys Enter BSpace
keys -l ".0175"
enters 11
wait_text 8 25 "Lakeside--"
wait_for "[ L/R Arrows=Column Choice   PgUp/PgDn=Pages   Enter=Edit ]"
expect_text 10 27 ".02  "
expect_text 11 27 ".0175"
expect_text 12 27 ".0000"
expect_attr 8 25 37/40 "stored name: grey on black"
expect_attr 7 29 97/40 "code number: bright white on black"

# Code 1: renamed, rate 1 and rate 12 changed, rate 11 left at "." (zero).
keys Left Enter
rub 10
keys -l "Main St"
keys Enter
rub 3
keys -l ".015"
enters 11
rub 1
keys -l "0.03"
keys Enter
wait_text 8 14 "Main St---"
wait_for "[ L/R Arrows=Column Choice   PgUp/PgDn=Pages   Enter=Edit ]"
expect_text 10 16 ".015 "
expect_text 20 16 ".0000"
expect_text 21 16 ".03  "

# F10 leaves the routine and the screen; F10 at the menu saves and starts ZMR.EXE.
keys F10
wait_for "Enter The 'NUMBER' Of Your Selection:"
keys F10
wait_launched ZMR.EXE

tax="$work/MORETAX.DAT"
[ "$(wc -c <"$tax")" -eq 10176 ] || fail "MORETAX.DAT has $(wc -c <"$tax") bytes"
record_hex() { dd if="$tax" bs=106 skip=$(($1 - 1)) count=1 2>/dev/null | od -An -v -tx1 | tr -d ' \n'; }
text_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
# A rate as 8 bytes little-endian, in hex.
le64_hex() {
  local be i out=""
  be=$(printf '%016x' "$1")
  for i in 14 12 10 8 6 4 2 0; do out+=${be:i:2}; done
  printf '%s' "$out"
}
expect_record() {
  local k=$1 name=$2 want rate
  shift 2
  want=$(text_hex "$name")
  for rate in "$@"; do want+=$(le64_hex "$rate"); done
  [ "$(record_hex "$k")" = "$want" ] || fail "MORETAX.DAT record $k is $(record_hex "$k"), want $want"
}
expect_record 1 "Main St   " 150 100 100 100 100 100 100 100 100 100 0 300
expect_record 2 "Lakeside  " 200 175 0 0 0 0 0 0 0 0 0 0
# Codes never named: blank names (the menu blanks their NULs) and zero rates.
expect_record 3 "          " 0 0 0 0 0 0 0 0 0 0 0 0
expect_record 96 "          " 0 0 0 0 0 0 0 0 0 0 0 0

cnf="$work/ZMR.CNF"
entry() { expect_line "$cnf" $(($1 + 1)) "$2"; }  # line n + 1 holds entry n
[ "$(wc -l <"$cnf")" -eq 101 ] || fail "ZMR.CNF has $(wc -l <"$cnf") lines"
entry 44 "2"
entry 45 ".015"
for e in $(seq 46 54); do entry "$e" ".01"; done
entry 55 "."
entry 56 "0.03"
entry 60 "CITY LEVY"
entry 61 "Main St"
entry 71 "PROVINCIAL"
for i in $(seq 0 12); do entry $((72 + i)) "${rates[i]}"; done

# A second run shows the same values back.
reconfig_restart
keys 12 Enter
wait_for "How Many Sales Taxes For Your Area? (0/1/2):"
wait_for "F5 = Secondary Tax Screen"
keys 2
wait_for "SALES TAX NAMES"
expect_text 13 57 "PROVINCIAL-"
expect_text 17 58 "CITY LEVY--"
keys Enter Enter
wait_for "RESET PRIMARY SALESTAX PARAMETERS"
for i in $(seq 0 12); do expect_text $((6 + i)) 58 "${rates[i]}"; done
keys F5
wait_for "Enter Your Selection: (E/P/Q):"
keys e
wait_for "[ Page 1 ]"
expect_text 8 14 "Main St---"
expect_text 8 25 "Lakeside--"
expect_text 10 16 ".015 "
expect_text 11 27 ".0175"
expect_text 21 16 ".03  "
keys F10
wait_for "Enter The 'NUMBER' Of Your Selection:"

echo "sales_tax: 1 passed, 0 failed"
