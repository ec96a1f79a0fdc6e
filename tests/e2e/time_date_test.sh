#!/usr/bin/env bash
# Selection 18 of CNFZMR20 in tmux: date format 2, clock format 1, a date and a time
# typed in; the clock refuses (KARV_CLOCK=refuse, so the real clock is never touched)
# and says so; F10 at the menu then starts ZMR.EXE and ZMR.CNF lines 63 and 64 hold
# the formats. A second run leaves with F10 at the clock question itself.
set -euo pipefail

: "${KARV_SUITE:?KARV_SUITE must name the suite directory}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/karv-e2e-timedate.XXXXXX")
sock="karv-timedate-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"
cat >"$work/tmux.conf" <<'CONF'
set -g escape-time 0
set -g status off
set -g remain-on-exit on
CONF

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$sock" capture-pane -p -t run 2>/dev/null >&2 || true
  exit 1
}
tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
screen() { tm capture-pane -p -t run; }
keys() { tm send-keys -t run "$@"; }
row() { screen | sed -n "${1}p"; }
# Characters from (row, column) on; the terminal is exactly 80 x 25.
text_at() {
  local line
  line=$(row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}

# Bounded polls: about 10 seconds each.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited for: $1"
}
wait_gone() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "waited for this to go: $1"
}
start() {
  rm -f "$work/ZMR.CNF"
  tm new-session -d -s run -x 80 -y 25 -c "$work" \
    "env KARV_CLOCK=refuse KARV_LPT1=file:$work/LPT1.PRN KARV_SOUND=off ./CNFZMR20.EXE"
  wait_for "Enter The 'NUMBER' Of Your Selection:"
}
wait_launched() {
  local state=""
  for _ in $(seq 100); do
    state=$(tm display-message -p -t run '#{pane_current_command} #{pane_dead} #{pane_dead_status}')
    case "$state" in
      "ZMR.EXE "* | *" 1 0") [ -f "$work/ZMR.CNF" ] && return 0 ;;
    esac
    sleep 0.1
  done
  fail "ZMR.EXE was not started (pane: $state)"
}
# Line n of ZMR.CNF holds entry n - 1; every line ends in CR LF.
expect_line() {
  local n=$1 got want
  got=$(sed -n "${n}p" "$work/ZMR.CNF" | od -An -tx1 | tr -d ' \n')
  want=$(printf '%s\r\n' "$2" | od -An -tx1 | tr -d ' \n')
  [ "$got" = "$want" ] || fail "ZMR.CNF line $n is $got, want $want ('$2')"
}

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
wait_launched
expect_line 1 "KARV++ 2.0"
expect_line 63 "DD/MM/YY"   # entry 62, the date format
expect_line 64 "12"         # entry 63, the clock format

# F10 at the clock question leaves the screen, saves and starts ZMR.EXE at once.
tm kill-session -t run
start
keys 18 Enter
wait_for "Enter A NUMBER For Your Date Format:"
keys 3
wait_for "Enter A NUMBER For Your Clock Format:"
keys F10
wait_launched
expect_line 63 "YY/MM/DD"
expect_line 64 "12"

echo "time_date: 1 passed, 0 failed"
