#!/usr/bin/env bash
# Edits a category name, a term, a header line, the starting invoice number and the
# currency symbol (typed as UTF-8 pound sign) in CNFZMR20 running in tmux, leaves with
# F10 to ZMR.EXE, and checks the ZMR.CNF lines byte for byte; then starts CNFZMR20
# again and checks that the pound sign is shown back.
set -euo pipefail

: "${KARV_SUITE:?KARV_SUITE must name the suite directory}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/karv-e2e-textnum.XXXXXX")
sock="karv-textnum-$$"
# The server's socket lives in the work directory and goes with it.
export TMUX_TMPDIR="$work"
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
  tmux -L "$sock" capture-pane -p -t run >&2 2>/dev/null || true
  exit 1
}
tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
screen() { tm capture-pane -p -t run; }
keys() { tm send-keys -t run "$@"; }
# Row r (1-based) of the screen; the terminal is exactly 80 x 25, so rows and columns
# are the program's own.
row() { screen | sed -n "${1}p"; }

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
  tm new-session -d -s run -x 80 -y 25 -c "$work" \
    "env KARV_CLOCK=refuse KARV_LPT1=file:$work/LPT1.PRN KARV_SOUND=off ./CNFZMR20.EXE"
  wait_for "Enter The 'NUMBER' Of Your Selection:"
}
# Backspace n times.
rub() { for _ in $(seq "$1"); do keys BSpace; done; }
enters() { for _ in $(seq "$1"); do keys Enter; done; }
# The character at (row, column), counted in characters, not bytes.
char_at() {
  local line
  line=$(row "$1")
  printf '%s' "${line:$(($2 - 1)):${3:-1}}"
}

start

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
[ "$(char_at 10 60 7)" = "20000--" ] || fail "invoice number shown as '$(char_at 10 60 7)'"
[ "$(char_at 14 60)" = "£" ] || fail "currency shown as '$(char_at 14 60)'"
keys Space
wait_gone "SET STARTING NUMBERS"

# F10 at the menu saves and starts ZMR.EXE.
wait_for "Enter The 'NUMBER' Of Your Selection:"
keys F10
for _ in $(seq 100); do
  [ -f "$work/ZMR.CNF" ] && break
  sleep 0.1
done
[ -f "$work/ZMR.CNF" ] || fail "no ZMR.CNF written"
launched=""
for _ in $(seq 100); do
  state=$(tm display-message -p -t run '#{pane_current_command} #{pane_dead} #{pane_dead_status}')
  case "$state" in
    "ZMR.EXE "* | *" 1 0") launched=yes; break ;;
  esac
  sleep 0.1
done
[ -n "$launched" ] || fail "ZMR.EXE was not started (pane: $state)"

cnf="$work/ZMR.CNF"
# Line n holds entry n - 1; every line ends in CR LF.
line_hex() { sed -n "${1}p" "$cnf" | od -An -tx1 | tr -d ' \n'; }
expect_line() {
  local n=$1 want
  want=$(printf '%s\r\n' "$2" | od -An -tx1 | tr -d ' \n')
  [ "$(line_hex "$n")" = "$want" ] || fail "ZMR.CNF line $n is $(line_hex "$n"), want $want ('$2')"
}
[ "$(wc -l <"$cnf")" -eq 101 ] || fail "ZMR.CNF has $(wc -l <"$cnf") lines"
[ "$(grep -c $'\r$' "$cnf")" -eq 101 ] || fail "ZMR.CNF lines do not all end in CR LF"
expect_line 1 "KARV++ 2.0"
expect_line 2 "Tools      "                     # entry 1, padded to 11
expect_line 3 "Sales Cat 2"                     # entry 2, already 11 long
expect_line 10 "Misc.      "                    # entry 9
expect_line 58 "SHIPPING   "                    # entry 57, category 12
expect_line 14 "20000"                          # entry 13
expect_line 13 "3"                              # entry 12, untouched
expect_line 19 "NET 30 DAYS              "      # entry 18: upper case, 25 wide
expect_line 28 "SPECIAL PRE-ARRANGEMENT  "      # entry 27
expect_line 33 "Acme Tools Ltd"                 # entry 32, as typed
expect_line 34 "To Insert Your Own Personal Data"
expect_line 65 "$(printf '\234')"
expect_line 70 "INVOICE FILE"                   # entry 69, no erase order

# A new run reads the file back and shows the pound sign again.
tm kill-session -t run
start
keys 10 Enter
wait_for "SET STARTING NUMBERS & COPIES"
[ "$(char_at 14 60)" = "£" ] || fail "currency shown back as '$(char_at 14 60)'"
[ "$(char_at 10 60 5)" = "20000" ] || fail "invoice number shown back as '$(char_at 10 60 5)'"
keys F1
wait_gone "SET STARTING NUMBERS"

echo "text_numeric: 1 passed, 0 failed"
