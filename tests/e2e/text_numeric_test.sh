#!/usr/bin/env bash
# Edits a category name, a term, a header line, the starting invoice number and the
# currency symbol (typed as UTF-8 pound sign) in CNFZMR20 running in tmux, leaves with
# F10 to ZMR.EXE, and checks the ZMR.CNF lines byte for byte; then starts CNFZMR20
# again and checks that the pound sign is shown back.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup textnum

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"

reconfig_start

# Category 1: "Sales Cat 1" becomes "Tools"; the other eleven are passed with Enter.
keys 11 Enter
wait_for "RENAME ALL SALES CATEGORIES"
rub 11
keys -l "Tools"
enters 12
wait_gone "RENAME ALL SALES CATEGORIES"

# Terms selection 1, typed in lower case.
keys 13 Enter
wait_for "CHANGE THE TERMS & CONDITIONS"
rub 11
keys -l "net 30 days"
enters 10
wait_gone "CHANGE THE TERMS & CONDITIONS"

# Header line 1, left with F1 after the edit.
keys 8 Enter
wait_for "HEADER DATA - YOUR NAME, ADDRESS & TELEPHONE"
rub 39
keys -l "Acme Tools Ltd"
keys F1
wait_gone "HEADER DATA"

# Starting invoice number and the currency symbol.
keys 10 Enter
wait_for "SET STARTING NUMBERS & COPIES"
keys Enter
rub 5
keys -l "20000"
keys Enter Enter BSpace
keys -l "£"
keys Enter Enter
wait_for "Press Any Key To Continue"
[ "$(text_at 10 60 7)" = "20000--" ] || fail "invoice number shown as '$(text_at 10 60 7)'"
[ "$(text_at 14 60 1)" = "£" ] || fail "currency shown as '$(text_at 14 60 1)'"
keys Space
wait_gone "SET STARTING NUMBERS"

# F10 at the menu saves and starts ZMR.EXE.
wait_for "Enter The 'NUMBER' Of Your Selection:"
keys F10
wait_launched ZMR.EXE

cnf="$work/ZMR.CNF"
# Line n holds entry n - 1; every line ends in CR LF.
cnf_line() { expect_line "$cnf" "$@"; }
[ "$(wc -l <"$cnf")" -eq 101 ] || fail "ZMR.CNF has $(wc -l <"$cnf") lines"
[ "$(grep -c $'\r$' "$cnf")" -eq 101 ] || fail "ZMR.CNF lines do not all end in CR LF"
cnf_line 1 "KARV++ 2.0"
cnf_line 2 "Tools      "                     # entry 1, padded to 11
cnf_line 3 "Sales Cat 2"                     # entry 2, already 11 long
cnf_line 10 "Misc.      "                    # entry 9
cnf_line 58 "SHIPPING   "                    # entry 57, category 12
cnf_line 14 "20000"                          # entry 13
cnf_line 13 "3"                              # entry 12, untouched
cnf_line 19 "NET 30 DAYS              "      # entry 18: upper case, 25 wide
cnf_line 28 "SPECIAL PRE-ARRANGEMENT  "      # entry 27
cnf_line 33 "Acme Tools Ltd"                 # entry 32, as typed
cnf_line 34 "To Insert Your Own Personal Data"
cnf_line 65 "$(printf '\234')"
cnf_line 70 "INVOICE FILE"                   # entry 69, no erase order

# A new run reads the file back and shows the pound sign again.
reconfig_restart
keys 10 Enter
wait_for "SET STARTING NUMBERS & COPIES"
[ "$(text_at 14 60 1)" = "£" ] || fail "currency shown back as '$(text_at 14 60 1)'"
[ "$(text_at 10 60 5)" = "20000" ] || fail "invoice number shown back as '$(text_at 10 60 5)'"
keys F1
wait_gone "SET STARTING NUMBERS"

echo "text_numeric: 1 passed, 0 failed"
