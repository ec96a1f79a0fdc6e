#!/usr/bin/env bash
# The reconfigure program's spine, run from an interactive shell in tmux: the main
# menu drawn at its columns and colours, a refused selection, reset to defaults, an
# erase order, F10 with ZMR.EXE missing (nothing saved) and then present (ZMR.CNF and
# MORETAX.DAT written, the ZMR.EXE stand-in started and showing what it read), the
# stand-in starting CNFZMR20 again from the saved settings, and the quit back to the
# shell with the terminal as it was.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup spine

# ZMR.EXE is copied in later: the first F10 must find it missing.
cp "$KARV_SUITE/CNFZMR20.EXE" "$work/"
# A changed category name that the reset must take away.
printf 'KARV++ 2.0\r\nSeeded Cat\r\n' >"$work/ZMR.CNF"

# The terminal modes tmux keeps for the pane.
modes() {
  tm display-message -p -t run \
    'alt=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} kcursor=#{keypad_cursor_flag} mouse=#{mouse_any_flag} insert=#{insert_flag} wrap=#{wrap_flag}'
}

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
standin_title=" KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "

e2e_start "HISTFILE=/dev/null PS1='SPINE> ' bash --norc --noprofile"
wait_for "SPINE>"
modes_before=$(modes)
# $((40 + 2)) shows as 42 only once the line has run, not while it is being typed.
# shellcheck disable=SC2016  # expanded by the pane's shell, not here
keys -l 'stty -a > before.txt; ./CNFZMR20.EXE; echo "rc=$?" > rc.txt; stty -a > after.txt; echo SPINE-$((40 + 2))'
keys Enter

# --- The main menu -------------------------------------------------------------------
wait_for "$menu_prompt"
expect_text 2 23 " KARV++ 2.0 - RECONFIGURE PROGRAM "
expect_attr 2 23 30/47 "title: black on grey"
expect_text 2 3 "╔"
expect_attr 2 3 97/46 "frame: bright white on cyan"
expect_attr 1 16 97/41 "title box: bright white on red"
expect_text 5 5 "   RUN FILES             SETTINGS                    FUNCTIONS"
expect_attr 5 8 30/47 "column headings"
expect_text 7 6 "Karv ++.... 1"
expect_attr 7 6 93/40 "label: yellow on black"
expect_attr 7 18 97/40 "number: bright white on black"
expect_text 12 6 "Convert Old 6"
expect_text 7 22 "Page Footer Information. 7"
expect_text 10 22 "Program Numeric Settings 10"
expect_attr 10 47 97/40 "two-digit number"
expect_attr 10 46 93/40 "the label before it"
expect_text 13 22 "Terms & Conditions...... 13"
expect_text 7 52 "Backup Data Files.. 14"
expect_text 11 52 "Time/Date Formats.. 18"
expect_text 17 10 "(Press 'F-10' Key To Save All Settings & Exit This Program)"
expect_text 20 21 "$menu_prompt "
expect_text 25 1 " F1 = Previous Menu │"
expect_attr 25 1 30/47 "key bar"
expect_text 20 59 "--"
[ "$(cursor)" = "19 58" ] || fail "cursor at $(cursor) (0-based), want row 20 column 59"

# --- 19 is refused and the field is asked again ----------------------------------------
keys 19
wait_text 20 59 "19"
keys Enter
wait_text 20 59 "--"
[ "$(cursor)" = "19 58" ] || fail "after 19 the cursor is at $(cursor)"
expect_text 2 23 " KARV++ 2.0 - RECONFIGURE PROGRAM "

# --- 17: reset to defaults, both boxes answered --------------------------------------
keys 17 Enter
wait_for "Resets EVERYTHING To The Original Default Settings. Continue? (Y/N):"
row 9 | grep -qF "Resets EVERYTHING" || fail "the reset question is not on row 9"
keys Y
wait_for "ALL SETTINGS HAVE BEEN RESET TO THE ORIGINAL DEFAULT SETTING:"
row 12 | grep -qF "ALL SETTINGS HAVE BEEN RESET" || fail "the reset notice is not on row 12"
[ ! -e "$work/ZMR.CNF" ] || fail "ZMR.CNF still there after the reset"
keys Y
wait_gone "ALL SETTINGS HAVE BEEN RESET"
wait_for "$menu_prompt"

# --- 15: an order to erase the customer records ---------------------------------------
order_customer_erase

# --- F10 without ZMR.EXE: the missing-file box, nothing saved ----------------------------
keys F10
wait_for "MISSING FILE - ZMR.EXE:"
row 15 | grep -qF "MISSING FILE - ZMR.EXE:" || fail "the missing-file box is not on row 15"
[ ! -e "$work/ZMR.CNF" ] || fail "ZMR.CNF written although ZMR.EXE is missing"
[ ! -e "$work/MORETAX.DAT" ] || fail "MORETAX.DAT written although ZMR.EXE is missing"
keys Y
wait_gone "MISSING FILE"
wait_text 20 59 "--"

# --- F10 with ZMR.EXE: everything saved, the stand-in started ------------------------
cp "$KARV_SUITE/ZMR.EXE" "$work/"
keys F10
wait_for "$standin_title"
cnf="$work/ZMR.CNF"
[ -f "$cnf" ] || fail "no ZMR.CNF written"
[ "$(wc -l <"$cnf")" -eq 101 ] || fail "ZMR.CNF has $(wc -l <"$cnf") lines, want 101"
[ "$(grep -c $'\r$' "$cnf")" -eq 101 ] || fail "ZMR.CNF lines do not all end in CR LF"
expect_line "$cnf" 1 "KARV++ 2.0"
expect_line "$cnf" 2 "Sales Cat 1"    # entry 1: the seeded name was reset
expect_line "$cnf" 45 "2"             # entry 44: two sales taxes
expect_line "$cnf" 69 "KILL CUSTOMERS"
expect_line "$cnf" 70 "INVOICE FILE"
expect_line "$cnf" 101 ""
tax="$work/MORETAX.DAT"
[ "$(stat -c %s "$tax")" -eq 10176 ] || fail "MORETAX.DAT has $(stat -c %s "$tax") bytes, want 10176"
[ "$(head -c 10 "$tax")" = "<Original>" ] || fail "MORETAX.DAT record 1 is named '$(head -c 10 "$tax")'"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT written for ZMR.EXE"
cp "$cnf" "$priv/ZMR.CNF.1"
cp "$tax" "$priv/MORETAX.DAT.1"

# What the stand-in read.
expect_text 2 21 "$standin_title"
expect_attr 2 21 30/47 "stand-in title"
expect_text 7 6 "ZMR.CNF............ READ"
expect_text 8 6 "Sales Taxes........ 2"
expect_text 9 6 "Date Format........ MM/DD/YY"
expect_text 11 6 "Currency Symbol.... \$"
expect_text 13 6 "Erase Customers.... PENDING"
expect_text 14 6 "Erase Invoices..... NONE"
expect_text 15 6 "Tax Codes In Use... 1 OF 96"
expect_attr 13 6 93/40 "stand-in label"
expect_attr 13 26 97/40 "stand-in value"

# --- The stand-in starts CNFZMR20 again, which starts from the saved settings ---------
keys R
wait_for "$menu_prompt"
[ ! -e "$work/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT left for a plain reconfigure start"
keys F10
wait_for "$standin_title"
# The erase order came back from ZMR.CNF; the defaults would show none.
expect_text 13 6 "Erase Customers.... PENDING"
cmp -s "$cnf" "$priv/ZMR.CNF.1" || fail "the second save changed ZMR.CNF"
# Unused tax codes were written with NUL names and come back with blank ones; nothing
# else of MORETAX.DAT may change.
cmp -s -n 106 "$tax" "$priv/MORETAX.DAT.1" || fail "the second save changed tax code 1"
cmp -s <(tr '\0' ' ' <"$tax") <(tr '\0' ' ' <"$priv/MORETAX.DAT.1") ||
  fail "the second save changed MORETAX.DAT"

# --- Quit to the shell: the terminal as it was -----------------------------------------
keys Q
wait_for "SPINE-42"
[ "$(cat "$work/rc.txt")" = "rc=0" ] || fail "the stand-in ended with $(cat "$work/rc.txt")"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
  diff "$work/before.txt" "$work/after.txt" >&2 || true
  fail "the terminal settings differ after the programs ended"
fi
wait_for "SPINE> stty -a > before.txt"  # the shell's own screen is back
modes_after=$(modes)
[ "$modes_after" = "$modes_before" ] || fail "terminal modes: before '$modes_before', after '$modes_after'"
case "$modes_after" in
  "alt=0 cursor=1 "*) ;;
  *) fail "terminal left in $modes_after" ;;
esac
# The stand-in read the settings and wrote nothing; no hand-over or temporary file is left.
cmp -s "$cnf" "$priv/ZMR.CNF.1" || fail "ZMR.CNF changed after the stand-in ran"
left=""
for f in "$work"/* "$work"/.[!.]*; do
  [ -e "$f" ] || continue
  case ${f##*/} in
    CNFZMR20.EXE | ZMR.EXE | ZMR.CNF | MORETAX.DAT | before.txt | after.txt | rc.txt) ;;
    .karv-history) ;;  # the versions the saves replaced
    *) left="$left ${f##*/}" ;;
  esac
done
[ -z "$left" ] || fail "files left behind:$left"

echo "spine: PASS"
