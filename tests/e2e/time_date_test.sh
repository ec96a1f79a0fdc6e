#!/usr/bin/env bash
# Selection 18 of CNFZMR20 in tmux: date format 2, clock format 1, a date and a time
# typed in; the clock refuses (KARV_CLOCK=refuse, so the real clock is never touched)
# and says so; F10 at the menu then starts ZMR.EXE and ZMR.CNF lines 63 and 64 hold
# the formats. A second run leaves with F10 at the clock question itself.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup timedate

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"

# Each run starts without ZMR.CNF, so that the launch is seen writing it.
start() {
  rm -f "$work/ZMR.CNF"
  reconfig_start
}
restart() {
  rm -f "$work/ZMR.CNF"
  reconfig_restart
}
# Line n of ZMR.CNF holds entry n - 1; every line ends in CR LF.
cnf_line() { expect_line "$work/ZMR.CNF" "$@"; }

start
keys 18 Enter
wait_for "Enter A NUMBER For Your Date Format:"
wait_for "(Must Match Your System 'COUNTRY' Setting)"
keys 2
wait_for "Enter A NUMBER For Your Clock Format:"
keys 1
wait_for "Enter Today's Date:"
# The date field holds today's date in the DD/MM/YY order.
today=$(date +%d/%m/%y)
[ "$(text_at 13 46 8)" = "$today" ] || [ "$(text_at 13 46 8)" = "$(date +%d/%m/%y)" ] ||
  fail "date field shows '$(text_at 13 46 8)', want $today"
# Home, then six digits: the last one ends the date by itself.
keys Home
keys -l 251295
wait_for "Enter Current Time:"
[ "$(text_at 13 46 8)" = "25/12/95" ] || fail "date shown as '$(text_at 13 46 8)'"
# The time field holds the current time; rub it out and type four digits.
for _ in $(seq 8); do keys BSpace; done
keys -l 1315
keys Enter
wait_for "UNABLE TO RESET SYSTEM DATE - But The Date Format Has Been Reset:"
wait_for "DATE: 25/12/95"
wait_for "TIME: 13:15:00"
wait_for "RESETTING THE SYSTEM DATE & TIME"
keys y
wait_gone "RESETTING THE SYSTEM DATE & TIME"
wait_for "Time/Date Formats.. 18"
[ ! -f "$work/ZMR.CNF" ] || fail "ZMR.CNF written before the launch"

keys F10
wait_launched ZMR.EXE
cnf_line 1 "KARV++ 2.0"
cnf_line 63 "DD/MM/YY"   # entry 62, the date format
cnf_line 64 "12"         # entry 63, the clock format

# F10 at the clock question leaves the screen, saves and starts ZMR.EXE at once.
restart
keys 18 Enter
wait_for "Enter A NUMBER For Your Date Format:"
keys 3
wait_for "Enter A NUMBER For Your Clock Format:"
keys F10
wait_launched ZMR.EXE
cnf_line 63 "YY/MM/DD"
cnf_line 64 "12"

echo "time_date: 1 passed, 0 failed"
