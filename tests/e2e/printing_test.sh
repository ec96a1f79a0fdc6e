#!/usr/bin/env bash
# Printing from the reconfigure program, in tmux: selection 9 sets LPT1 to a laser
# printer and changes three printed-output settings (comment lines centred, output to
# LPT2, pre-printed stationery from line 5), F10 goes back to the menu; selection 16
# prints the settings list to a file: printer as one job that begins with the laser
# initialisation; F10 at the menu saves ZMR.CNF with the changed entries.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup printing

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$work/"
mkdir "$work/printer"
printed="$work/printer/LPT1.PRN"
menu_prompt="Enter The 'NUMBER' Of Your Selection:"
letter_prompt="Enter The 1st 'LETTER' Of Your Selection:"

e2e_start "KARV_LPT1=file:$printed ./CNFZMR20.EXE"
wait_for "$menu_prompt"

# --- Selection 9: the printer set-up, then three letters ---------------------------
typed 9
keys Enter
wait_for "[ PRINTER SETUP ]"
wait_for "(To Keep Current Setting: 'LPT1: = DOT MATRIX' - Press ENTER)"
screen | grep -qF "LPT2:" && fail "one port: no LPT2 block"
keys l
wait_for "Current Setting Is: LPT1: = LASER"
expect_centred 17 "Is The Above Entry Okay? (Y/N): "
keys y
wait_for "TYPES OF PRINTED OUTPUT"
wait_for "$letter_prompt"
expect_text 6 69 "NO"
keys c
wait_text 6 69 "YES"
keys p
wait_text 13 59 "PRINTER LPT2"
expect_text 13 56 "..."
keys l
wait_for "USE PLAIN PAPER OR PRINTED STATIONERY"
keys b
wait_for "Make Your Selection (1 to 15):"
typed 5
keys Enter
wait_for "$letter_prompt"
expect_text 11 69 "YES"
keys F10
wait_for "$menu_prompt"

# --- Selection 16: the settings list --------------------------------------------------
typed 16
keys Enter
wait_for "HIT 'ENTER' WHEN PRINTER IS READY..."
keys Enter
wait_gone "PRINTING CURRENT PROGRAM SETTINGS"
wait_for "$menu_prompt"
[ -f "$printed" ] || fail "nothing was printed"
[ "$(grep -c $'\r$' "$printed")" -eq 92 ] || fail "$(grep -c $'\r$' "$printed") printed lines, want 92"
head -c 45 "$printed" | od -An -c >"$work/head.txt"
want=$(printf '\033&l6D\033&a66R\033&l0E\033&kS\033(s0P\033(10U\0339\033&a1R\033(s10H\r\n' | od -An -c)
[ "$(cat "$work/head.txt")" = "$want" ] || fail "the list does not begin with the laser codes: $(cat "$work/head.txt")"
expect_line "$printed" 3 "         LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) $(date +%m-%d-%Y)"
expect_line "$printed" 51 "     PRINTED OUTPUT WILL BE SENT TO..........: PRINTER LPT2"
expect_line "$printed" 53 "     LEFT FILLER CHARACTER ..................: BLANK SPACE"
expect_line "$printed" 55 $'\033&l0H'
expect_line "$printed" 60 "     USE KARV PLUS(+) LETTERHEADS (Yes/No)...: NO "
expect_line "$printed" 62 "     STARTING LINE# - FOR PRINTED INVOICE ...: 5"
expect_line "$printed" 63 "     AUTO-CENTER THE 5 INVOICE COMMENT LINES.: YES"
expect_line "$printed" 92 $'\033&l0H'

# --- F10: the settings are saved ------------------------------------------------------
keys F10
wait_launched ZMR.EXE
cnf="$work/ZMR.CNF"
expect_line "$cnf" 29 "NO "            # entry 28: pre-printed stationery
expect_line "$cnf" 30 "5"              # entry 29: the starting line
expect_line "$cnf" 60 "YES"            # entry 59: comment lines centred
expect_line "$cnf" 71 "PRINTER LPT2"   # entry 70
expect_line "$cnf" 87 "LPT1: = LASER"  # entry 86
expect_line "$cnf" 88 "LPT2: = NONE"   # entry 87, untouched

echo "printing e2e: ok"
