#!/usr/bin/env bash
# The users' printer-stream tool: a captured stream to PDF (file or standard input,
# Letter or A4, to a file or standard output), to text pages, how it replaces its
# output, and the exit status and message of each failure.
set -u
tool_name=karvpdf
source "$(dirname "$0")/cli_checks.sh"

run() {  # run ARGS...: sets rc, err (standard output goes to out.bin)
  "$tool" "$@" >out.bin 2>err.txt
  rc=$?
  err=$(cat err.txt)
}

pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *//p'; }

# Two pages from a dot-matrix printer: a box, the pound sign, a condensed line, a form
# feed, and the closing page end that makes no third page.
printf '\x12\r\n\xc9\xcd\xbb\r\n\xba\x9c\xba\r\n\xc8\xcd\xbc\r\n\x0fCONDENSED\r\n\x0c\r\nPAGE TWO\r\n\x0c\r\n' \
  >LPT1.PRN

run LPT1.PRN OUT.PDF
check "pdf exit" 0 "$rc"
check "pdf quiet" "" "$err"
check "pdf pages" 2 "$(pages OUT.PDF)"
check "letter by default" "612 x 792 pts (letter)" "$(size OUT.PDF)"
check "pdf text" "PAGE TWO" "$(pdftotext -f 2 -l 2 OUT.PDF - | tr -d '\f' | sed '/^$/d')"

run --paper a4 - A4.PDF <LPT1.PRN
check "standard input exit" 0 "$rc"
check "a4" "595.276 x 841.89 pts (A4)" "$(size A4.PDF)"

run LPT1.PRN -
check "standard output" "%PDF" "$(head -c 4 out.bin)"

run --text LPT1.PRN
check "text exit" 0 "$rc"
check "text pages" "$(printf '\n╔═╗\n║£║\n╚═╝\nCONDENSED\n\f\nPAGE TWO\n\f')" "$(cat out.bin)"

# A replaced file keeps its mode, a link stays a link to the replaced file.
chmod 640 OUT.PDF
ln -s OUT.PDF LINK.PDF
printf 'ONE PAGE\r\n' >ONE.PRN
run ONE.PRN LINK.PDF
check "through a link" 1 "$(pages OUT.PDF)"
check "link kept" OUT.PDF "$(readlink LINK.PDF)"
check "mode kept" 640 "$(stat -c %a OUT.PDF)"

run MISSING.PRN X.PDF
check "missing input exit" 66 "$rc"
check "missing input message" "karvpdf: MISSING.PRN: No such file or directory" "$err"
check "missing input makes nothing" no "$([ -e X.PDF ] && echo yes || echo no)"

run LPT1.PRN NODIR/X.PDF
check "missing folder exit" 73 "$rc"
check "missing folder message" "karvpdf: NODIR/X.PDF: No such file or directory" "$err"

mkfifo PIPE.PDF
run LPT1.PRN PIPE.PDF
check "fifo exit" 73 "$rc"
check "fifo message" "karvpdf: PIPE.PDF: not a regular file, left as it is" "$err"
check "fifo kept" yes "$([ -p PIPE.PDF ] && echo yes || echo no)"
check "no temporary left" "" "$(ls -A | grep '^\.print-')"

run
check "usage without files" 64 "$rc"
run --paper b5 LPT1.PRN X.PDF
check "usage with an unknown paper" 64 "$rc"
run --text LPT1.PRN X.PDF
check "usage with text and two files" 64 "$rc"
run -q LPT1.PRN X.PDF
check "usage with an unknown option" 64 "$rc"

checks_done
