#!/usr/bin/env bash
# Kinds of terminal in tmux: one that cannot place the cursor (TERM=dumb, no TERM) is
# refused in one line with status 1 and left untouched; in a locale that is not UTF-8
# every byte sent is ASCII, the box lines in the line-drawing set, every row whole;
# karv on a terminal of 80 x 24 says what to do, and starts the suite on Enter.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup terminal-kinds
: "${KARV_BUILD:?KARV_BUILD must name the build folder}"

cp "$KARV_SUITE/CNFZMR20.EXE" "$work/"
stream="$work/stream.bin"
menu_prompt="Enter The 'NUMBER' Of Your Selection:"

# Runs the line in the pane once pipe-pane records what it sends.
start_recorded() {
  rm -f "$stream" "$work/go"
  mkfifo "$work/go"
  e2e_start "sh -c 'read go < go; $1'"
  tm pipe-pane -o -t run "cat >> '$stream'"
  echo go >"$work/go"
}

# --- Terminals that cannot place the cursor ---------------------------------------------
for term in "TERM=dumb" "-u TERM"; do
  start_recorded "env $term ./CNFZMR20.EXE; echo rc=\$?"
  wait_for "rc="
  tm kill-server
  shown=$(tr -d '\r' <"$stream")
  want="TERM=dumb cannot place the cursor"
  [ "$term" = "-u TERM" ] && want="TERM is not set"
  [ "$(grep -c . <<<"$shown")" -eq 2 ] || fail "$term: more than the refusal and status: $shown"
  grep -qF "KARV cannot use the terminal: $want" <<<"$shown" || fail "$term: no refusal: $shown"
  grep -qx "rc=1" <<<"$shown" || fail "$term: status not 1: $shown"
  if grep -qaF $'\e' "$stream"; then fail "$term: the terminal was sent escape sequences"; fi
done

# --- A locale that is not UTF-8 ---------------------------------------------------------
start_recorded "LC_ALL=C exec ./CNFZMR20.EXE"
wait_for "$menu_prompt"
if LC_ALL=C grep -qaP '[\x80-\xff]' "$stream"; then fail "bytes above 127 were sent"; fi
grep -qaF $'\e(0' "$stream" || fail "the line-drawing set was not used"
# capture-pane shows the line-drawing set's letters: the title box and the frame,
# every row of the frame ending at column 77.
expect_text 1 16 "lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk"
expect_text 2 3 "lqqqqqqqqqqqqx       KARV++ 2.0 - RECONFIGURE PROGRAM       xqqqqqqqqqqqqqk"
for r in $(seq 3 22); do expect_text "$r" 77 "x"; done
expect_text 23 3 "mqqqq"
expect_text 25 1 " F1 = Previous Menu x"
keys F10
tm kill-server

# --- karv on 80 x 24 --------------------------------------------------------------------
prefix="$priv/prefix"
cmake --install "$KARV_BUILD" --prefix "$prefix" >"$priv/install.log"
mkdir -p "$priv/business"
tm new-session -d -s run -x 80 -y 24 -c "$priv/business" \
  "$(e2e_command "$prefix/bin/karv --standin; echo karv-rc=\$?")"
wait_for "press Enter to start the suite:"
tm capture-pane -p -J -t run | grep -qF \
  "karv: the suite needs a terminal of 80 x 25; this one is 80 x 24 and did not grow when asked." ||
  fail "karv did not say what to do"
[ -z "$(ls "$priv/business"/*.CNF 2>/dev/null)" ] || fail "the suite started before Enter"
tm resize-window -t run -x 80 -y 25
keys Enter
wait_for "$menu_prompt"
echo "PASS"
