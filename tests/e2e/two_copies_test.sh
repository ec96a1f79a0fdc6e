#!/usr/bin/env bash
# Two copies of the reconfigure program on one folder, in two terminals: the second is
# told that the first holds ZMR.CNF and waits; the first orders the customer records
# erased and leaves (saving); the second then reads that save, and its own save keeps it.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup two_copies

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$work/"
printf 'KARV++ 2.0\r\n' >"$work/ZMR.CNF"

# The helpers of lib.sh act on the pane named in $pane.
pane=run
screen() { tm capture-pane -p -t "$pane"; }
keys() { tm send-keys -t "$pane" "$@"; }

reconfig_start
pane=second
tm new-session -d -s second -x 80 -y 25 -c "$work" "$(e2e_command ./CNFZMR20.EXE)"
wait_for "ZMR.CNF IS IN USE BY CNFZMR20.EXE ON"
wait_for "Press 'Esc' To Go On Without Saving ZMR.CNF"

# The first copy: an order to erase the customer records, then F10 (save, ZMR.EXE).
pane=run
order_customer_erase
keys F10
wait_for "MAIN PROGRAM (STAND-IN)"

# The second copy stops waiting by itself, with the first copy's save loaded.
pane=second
wait_gone "IS IN USE BY"
wait_for "Enter The 'NUMBER' Of Your Selection:"
keys F10
wait_for "MAIN PROGRAM (STAND-IN)"
cnf="$work/ZMR.CNF"
[ "$(wc -l <"$cnf")" -eq 101 ] || fail "ZMR.CNF has $(wc -l <"$cnf") lines, want 101"
expect_line "$cnf" 69 "KILL CUSTOMERS"
for f in "$work"/.[!.]*; do
  [ "${f##*/}" = .karv-history ] && continue  # the versions the saves replaced
  [ -e "$f" ] && fail "left behind: ${f##*/}"
done
echo "two copies: PASS"
