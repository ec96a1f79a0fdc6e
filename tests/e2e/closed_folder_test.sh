#!/usr/bin/env bash
# The reconfigure program in a business folder its user may not write (run as nobody
# when the tests run as root), in tmux: the folder is named at start in a box that any
# key closes, before the menu takes a selection; F10 names each file again, then starts
# the main program without having changed a byte of the folder.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup closed_folder

as_user=""
if [ "$(id -u)" = 0 ]; then
  if ! command -v setpriv >/dev/null; then
    echo "SKIP: no setpriv to run as another user than root"
    exit 0
  fi
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$work/"
printf 'KARV++ 2.0\r\n' >"$work/ZMR.CNF"
chmod 555 "$work"
trap 'chmod 755 "$work"; e2e_cleanup' EXIT
before=$(cd "$work" && ls -lA --time-style=+%s | md5sum)

e2e_start $as_user ./CNFZMR20.EXE
wait_for "THIS FOLDER CANNOT BE WRITTEN (ACCESS DENIED):"
screen | grep -qF "${work##*/}" || fail "the folder is not named"
screen | grep -qF "SETTINGS CHANGED HERE WILL NOT BE SAVED" || fail "no word of what it means"
keys x
wait_gone "THIS FOLDER CANNOT BE WRITTEN"
wait_for "Enter The 'NUMBER' Of Your Selection:"
row 7 | grep -qF "Karv ++.... 1" || fail "the menu is not drawn whole again"

keys F10
wait_for "ZMR.CNF CANNOT BE SAVED HERE (ACCESS DENIED) - NOT SAVED:"
keys y
wait_for "MORETAX.DAT CANNOT BE SAVED HERE (ACCESS DENIED) - NOT SAVED:"
keys y
wait_for "MAIN PROGRAM (STAND-IN)"
[ "$(cd "$work" && ls -lA --time-style=+%s | md5sum)" = "$before" ] || fail "the folder changed"
[ "$(cat "$work/ZMR.CNF")" = $'KARV++ 2.0\r' ] || fail "ZMR.CNF changed"

echo "closed folder e2e: ok"
