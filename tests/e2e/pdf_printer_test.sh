#!/usr/bin/env bash
# Both programs printing to PDF printers, in tmux: the reconfigure program's settings
# list to a folder (each printout a numbered PDF of two Letter pages), then ZMR_2's
# inventory list to a file on A4.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup pdfprinter

cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR_2.EXE" "$work/"
mkdir "$work/pdfs"
pdf_pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
# grep reads to the end: with pipefail, an early exit would fail pdftotext's write.
pdf_holds() { pdftotext -layout "$1" - 2>/dev/null | grep -F -- "$2" >/dev/null; }
wait_file() { for _ in $(seq "${E2E_POLLS:-100}"); do [ -f "$1" ] && return 0; sleep 0.1; done; }

# --- The settings list, twice, to a folder ---------------------------------------------
menu_prompt="Enter The 'NUMBER' Of Your Selection:"
e2e_start "KARV_LPT1=pdf:$work/pdfs ./CNFZMR20.EXE"
for n in 1 2; do
  wait_for "$menu_prompt"
  typed 16
  keys Enter
  wait_for "HIT 'ENTER' WHEN PRINTER IS READY..."
  keys Enter
  wait_gone "PRINTING CURRENT PROGRAM SETTINGS"
  wait_for "$menu_prompt"
  pdf="$work/pdfs/print-000$n.pdf"
  wait_file "$pdf"
  [ -f "$pdf" ] || fail "printout $n made no $pdf: $(ls "$work/pdfs")"
  [ "$(pdf_pages "$pdf")" = 2 ] || fail "$pdf has $(pdf_pages "$pdf") pages, want 2"
  pdf_holds "$pdf" "LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) $(date +%m-%d-%Y)" ||
    fail "$pdf lacks the list's title"
  pdf_holds "$pdf" "12 OR 24 HOUR CLOCK.: 12" || fail "$pdf lacks the list's last line"
done
[ ! -e "$work/LPT1.PRN" ] || fail "LPT1.PRN was written"

# --- ZMR_2's inventory list to a file on A4 -------------------------------------------
{
  printf 'KARV++ 2.0\r\n'
  for n in $(seq 1 100); do
    if [ "$n" = 86 ]; then printf 'LPT1: = DOT MATRIX\r\n'; else printf '\r\n'; fi
  done
} >"$work/ZMR.CNF"
for item in "FIRST ITEM" "SECOND ITEM"; do
  printf '%-30s' "$item"
  head -c 14 /dev/zero
done >"$work/INVNTORY.DAT"
printf 'INVENTORY\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n' >"$work/RUNWHAT.DAT"
e2e_respawn "KARV_LPT1=pdf-a4:$work/INVENTORY.PDF ./ZMR_2.EXE"
wait_for "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
keys p
wait_for "Hit 'ENTER' When Your Printer Is Ready..."
keys Enter
wait_for "Enter The First 'LETTER' Of Your Selection: (E/P/S/Q):"
pdf="$work/INVENTORY.PDF"
wait_file "$pdf"
[ -f "$pdf" ] || fail "the inventory list made no PDF"
pdfinfo "$pdf" | grep -F "595.276 x 841.89 pts (A4)" >/dev/null || fail "$pdf is not on A4"
[ "$(pdf_pages "$pdf")" = 1 ] || fail "$pdf has $(pdf_pages "$pdf") pages, want 1"
pdf_holds "$pdf" "INVENTORY LIST" || fail "$pdf lacks the heading"
pdf_holds "$pdf" "SECOND ITEM" || fail "$pdf lacks the second entry"

echo "pdf printer e2e: ok"
