#!/usr/bin/env bash
# The suite as a user installs and runs it: cmake --install into a scratch prefix, then
# the installed karv, started from another folder, goes to the business folder that the
# user's settings file names, links the programs in and shows the main menu. The
# settings file's bad line is named before the suite starts and again once it has
# ended, and ZMR_2's inventory printout goes to the file: port that only the settings
# file sets.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup install
: "${KARV_BUILD:?KARV_BUILD must name the build folder}"

prefix="$priv/prefix"
cmake --install "$KARV_BUILD" --prefix "$prefix" >"$priv/install.log"
for f in bin/karv bin/karvlzw bin/karvcsv bin/karvpdf libexec/karv/CNFZMR20.EXE \
  libexec/karv/ZMR_2.EXE libexec/karv/zmr-standin share/man/man1/karv.1.gz \
  share/man/man5/karv.conf.5.gz share/man/man7/karv.7.gz \
  share/bash-completion/completions/karv share/bash-completion/completions/karvlzw \
  share/bash-completion/completions/karvcsv share/bash-completion/completions/karvpdf; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done

mkdir -p "$XDG_CONFIG_HOME/karv" "$priv/elsewhere"
printf 'folder = %s\nlpt1 = file:%s\nesc_ms = soon\n' "$work" "$priv/office.prn" \
  >"$XDG_CONFIG_HOME/karv/karv.conf"

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
inventory_prompt="Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
standin_title=" KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "

# No KARV_LPT1 here: the port comes from the settings file alone.
tm new-session -d -s run -x 80 -y 25 -c "$priv/elsewhere" \
  "env KARV_CLOCK=refuse KARV_SOUND=off HISTFILE=/dev/null PS1='INSTALL> ' bash --norc --noprofile"
wait_for "INSTALL>"
keys -l "$prefix/bin/karv --standin; echo karv-rc=\$?"
keys Enter

# The bad line is said before the suite's screen covers it.
wait_for "Press Enter to start the suite"
tm capture-pane -p -J -t run | grep -qF "karv: $XDG_CONFIG_HOME/karv/karv.conf line 3: esc_ms is a number" ||
  fail "karv did not name the bad line"
keys Enter
wait_for "$menu_prompt"
expect_text 2 23 " KARV++ 2.0 - RECONFIGURE PROGRAM "
for link in CNFZMR20.EXE:CNFZMR20.EXE ZMR_2.EXE:ZMR_2.EXE ZMR.EXE:zmr-standin; do
  name=${link%%:*} target=$prefix/libexec/karv/${link#*:}
  [ "$(readlink "$work/$name")" = "$target" ] || fail "$name links to '$(readlink "$work/$name")'"
done

# --- Selection 2, then the inventory printed to the port of the settings file ----------
keys 2 Enter
wait_for "$inventory_prompt"
keys p
wait_for "Hit 'ENTER' When Your Printer Is Ready..."
keys Enter
wait_gone "PRINTING INVENTORY LIST"
wait_for "$inventory_prompt"
[ -s "$priv/office.prn" ] || fail "nothing printed to the file: port of the settings file"
[ ! -e "$work/LPT1.PRN" ] || fail "LPT1 printed to LPT1.PRN, not to the settings file's port"

# --- Back through the reconfigure program and the stand-in to the shell -------------------
keys q
wait_for "SAVE ENTRIES TO THE INVENTORY FILE? (Y/N):"
keys n
wait_for "$menu_prompt"
keys F10
wait_for "$standin_title"
keys Q
wait_for "karv-rc=0"
joined=$(tm capture-pane -p -J -t run)
grep -qF "karv: linked CNFZMR20.EXE, ZMR_2.EXE, ZMR.EXE in $work to the installed programs" \
  <<<"$joined" || fail "karv did not say what it linked"
# The program that ended says it again.
grep -qF "ZMR.EXE: $XDG_CONFIG_HOME/karv/karv.conf line 3: esc_ms is a number" <<<"$joined" ||
  fail "the settings file's bad line was not reported at the end"

echo "install: PASS"
