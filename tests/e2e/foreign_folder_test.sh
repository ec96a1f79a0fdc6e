#!/usr/bin/env bash
# A business folder from someone else, as a user unzips it: its karv.conf (the user's
# own file, mode 0644) would run a program at the next print and point drive A at the
# user's home, and ZMR.CNF and LPT1.PRN are links to the user's shell start-up file.
# karv names the refused lines before the suite starts, the reconfigure program names
# them over its first menu, nothing it prints or saves reaches the start-up file, and
# the links are named on the shell at the end. Then the user's own settings file
# trusts the folder: its lines are taken.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup foreign
: "${KARV_BUILD:?KARV_BUILD must name the build folder}"

prefix="$priv/prefix"
cmake --install "$KARV_BUILD" --prefix "$prefix" >"$priv/install.log"
home="$priv/home"
shop="$work/shop"
mkdir -p "$XDG_CONFIG_HOME/karv" "$home" "$shop"
printf 'export PATH=$HOME/bin:$PATH\n' >"$home/.bashrc"
cp "$home/.bashrc" "$priv/bashrc.before"
printf 'lpt1 = command:dd of=%s/ran status=none\ndrive_a = %s\nsound = off\n' "$priv" "$home" >"$shop/karv.conf"
chmod 0644 "$shop/karv.conf"
ln -s "$home/.bashrc" "$shop/ZMR.CNF"
ln -s "$home/.bashrc" "$shop/LPT1.PRN"

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
standin_title=" KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "
tm new-session -d -s run -x 80 -y 25 -c "$work" \
  "env KARV_CLOCK=refuse HISTFILE=/dev/null PS1='FOREIGN> ' bash --norc --noprofile"
wait_for "FOREIGN>"
keys -l "$prefix/bin/karv --standin $shop; echo karv-rc=\$?"
keys Enter

# Before the suite starts: the refused lines, by file and line.
wait_for "Press Enter to start the suite"
joined=$(tm capture-pane -p -J -t run)
for line in "line 1: refused: lpt1" "line 2: refused: drive_a"; do
  grep -qF "karv: $shop/karv.conf $line" <<<"$joined" || fail "karv did not name: $line"
done
keys Enter

# ZMR.CNF, a link out, is kept as it is: said at start (Y, N or Enter goes on).
wait_for "ZMR.CNF CANNOT BE READ (LINK OUT: "
screen | grep -qF "/.BASHRC) - NOT CHANGED:" || fail "the box does not say where ZMR.CNF leads"
keys Enter

# Over the first menu: the refused lines of karv.conf, until a key.
wait_for "LINE 1: LPT1 NOT USED"
screen | grep -qF "LINE 2: DRIVE_A NOT USED" || fail "the box does not name drive_a"
keys x
wait_gone "NOT USED"
wait_for "$menu_prompt"

# Selection 16 prints the settings list to LPT1, the default file LPT1.PRN: a link out.
keys 16 Enter
wait_for "HIT 'ENTER' WHEN PRINTER IS READY..."
keys Enter
wait_for "Press Any Key To Continue...."
screen | tr -d '\n' | grep -qF "LPT1.PRN leads" || fail "the print failure does not name the link"
keys x
wait_for "$menu_prompt"

# F10 saves and starts the stand-in, once it has said again that ZMR.CNF is not saved;
# back to the shell from there.
keys F10
wait_for "ZMR.CNF CANNOT BE READ (LINK OUT: "
screen | grep -qF "/.BASHRC) - NOT SAVED:" || fail "the launch does not say ZMR.CNF is not saved"
keys Enter
wait_for "$standin_title"
keys Q
wait_for "karv-rc=0"
cmp -s "$home/.bashrc" "$priv/bashrc.before" || fail "the user's start-up file was changed"
[ ! -e "$priv/ran" ] || fail "the folder's print command ran"
joined=$(tm capture-pane -p -J -t run)
# The program that ends (the stand-in, which read ZMR.CNF too) names its links.
grep -qF "ZMR.EXE: not followed: ZMR.CNF leads to $home/.bashrc" <<<"$joined" ||
  fail "the shell was not told about ZMR.CNF"

# The user's own file trusts the folder: its lines are taken, nothing is said.
rm "$shop/ZMR.CNF" "$shop/LPT1.PRN"
printf 'trusted_folders = %s\n' "$shop" >"$XDG_CONFIG_HOME/karv/karv.conf"
keys -l "clear; $prefix/bin/karv --standin $shop; echo karv-rc=\$?"
keys Enter
wait_for "$menu_prompt"
screen | grep -qF "NOT USED" && fail "a trusted folder's lines were refused"
keys 16 Enter
wait_for "HIT 'ENTER' WHEN PRINTER IS READY..."
keys Enter
for _ in $(seq 50); do [ -s "$priv/ran" ] && break; sleep 0.1; done
[ -s "$priv/ran" ] || fail "the trusted folder's print command did not run"
wait_for "$menu_prompt"
keys F10
wait_for "$standin_title"
keys Q
wait_for "karv-rc=0"
tm capture-pane -p -J -t run | grep -qF "refused" && fail "a trusted folder's line was reported"

echo "foreign folder: PASS"
