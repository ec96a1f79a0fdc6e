#!/usr/bin/env bash
# The terminal in tmux, read from the bytes the programs send (pipe-pane) and from the
# screen: a hand-over from CNFZMR20 to the ZMR.EXE stand-in keeps the alternate screen
# and the last frame, and only the end gives the terminal back; pastes (tmux's
# bracketed paste, its line ends turned into CR as a terminal sends them) go into the
# open text field only, and are dropped with one beep at the menu and at a question.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup terminal

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$work/"
stream="$work/stream.bin"
beeps="$work/beeps.wav"
menu_prompt="Enter The 'NUMBER' Of Your Selection:"

# How often the bytes occur in what the programs sent, and where they first and last do.
count() { grep -aoF -- "$1" "$stream" | wc -l; }
first_at() { grep -aboF -- "$1" "$stream" | head -1 | cut -d: -f1; }
last_at() { grep -aboF -- "$1" "$stream" | tail -1 | cut -d: -f1; }
# Ticks of sound in the WAV file so far (the tones; the plain beep is a BEL instead) (a tick is 65536 / 1193182 s at 44.1 kHz).
ticks() {
  local size
  size=$(stat -c %s "$beeps" 2>/dev/null || echo 44)
  echo $((((size - 44) / 2 * 1193182 + 65536 * 44100 / 2) / (65536 * 44100)))
}
expect_ticks() {
  [ "$(ticks)" -eq "$1" ] || fail "$(ticks) ticks of sound, want $1 ($2)"
}
paste_text() {
  tm set-buffer -b paste -- "$1"
  tm paste-buffer -p -b paste -t run  # bracketed, as the program asked; LF sent as CR
}

# The program starts only once pipe-pane records: every byte it sends is kept.
mkfifo "$work/go"
e2e_start "env KARV_SOUND=wav:$beeps sh -c 'read go < go; exec ./CNFZMR20.EXE'"
tm pipe-pane -o -t run "cat >> '$stream'"
echo go >"$work/go"
wait_for "$menu_prompt"
[ "$(count $'\e[?2004h')" -eq 1 ] || fail "bracketed paste was not asked for"

# --- Pastes ----------------------------------------------------------------------------
# At the menu: "14" and Enter would start the backup if they were keys.
before=$(screen)
paste_text $'14\n7\n'
wait_for "$menu_prompt"
for _ in $(seq 50); do [ "$(ticks)" -ge 1 ] && break; sleep 0.1; done
expect_ticks 1 "one beep for the paste at the menu"
[ "$(screen)" = "$before" ] || fail "the paste at the menu changed the screen"

# Into the first footer line: only that field changes, cut at its width with a beep.
keys 7 Enter
wait_for "FOOTER DATA - MOTTOS"
before=$(screen)
bells=$(count $'\a')  # BEL also ends the cursor colour's string
lines=""
for i in $(seq 200); do lines+="Line $i of the paste"$'\n14\nY\n'; done
paste_text "$lines"
full="WE APPRECIATE YOUR BUSINESSLine 1 of the paste 14 Y Line 2 of the paste 14 Y"
joined=${full:0:66}  # the field's width
wait_text 8 12 "$joined"
# The field editor's own refusal: the console's plain beep, a BEL to the terminal.
for _ in $(seq 50); do [ "$(count $'\a')" -gt "$bells" ] && break; sleep 0.1; done
[ "$(count $'\a')" -eq $((bells + 1)) ] ||
  fail "$(($(count $'\a') - bells)) bells for what the field could not take"
expect_ticks 1 "no tone for the paste into the field"
after=$(screen)
diff <(echo "$before" | sed 8d) <(echo "$after" | sed 8d) >/dev/null ||
  fail "the paste changed more than the first footer line"
keys F1
wait_for "$menu_prompt"

# At a question: a pasted Y does not reset every setting.
keys 17 Enter
wait_for "Continue? (Y/N):"
paste_text "Y"
for _ in $(seq 50); do [ "$(ticks)" -ge 3 ] && break; sleep 0.1; done
expect_ticks 3 "the question's own beep, then one for the paste"
keys n
wait_gone "Continue? (Y/N):"
wait_for "$menu_prompt"

# --- Hand-over -------------------------------------------------------------------------
taken=$(count $'\e[?1049h')
keys F10
wait_for " KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "
[ "$(tm display-message -p -t run '#{alternate_on}')" = 1 ] || fail "alternate screen left"
[ "$(count $'\e[?1049l')" -eq 0 ] || fail "the terminal was given back between the programs"
[ "$(count $'\e[?1049h')" -eq "$taken" ] || fail "the stand-in took the terminal afresh"
[ "$(count $'\e[2J')" -eq 1 ] || fail "the screen was cleared between the two programs"

expect_line "$work/ZMR.CNF" 39 "$joined"
expect_line "$work/ZMR.CNF" 40 "To Insert Your Own Personal Data"
expect_line "$work/ZMR.CNF" 44 "Menu Appears, Select 'Page Footer Information'."

# Quitting the stand-in gives the terminal back: cleared first, then the shell's screen.
keys F10
for _ in $(seq 50); do [ "$(tm display-message -p -t run '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
[ "$(tm display-message -p -t run '#{alternate_on}')" = 0 ] || fail "alternate screen kept"
[ "$(count $'\e[?1049l')" -eq 1 ] || fail "given back $(count $'\e[?1049l') times"
[ "$(last_at $'\e[2J')" -lt "$(last_at $'\e[?1049l')" ] || fail "not cleared before leaving"
[ "$(first_at $'\e[?2004l')" -gt "$(first_at 'MAIN PROGRAM (STAND-IN)')" ] ||
  fail "bracketed paste was given back before the end"
echo "terminal: OK"
