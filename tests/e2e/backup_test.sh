#!/usr/bin/env bash
# Backups in tmux: the ZMR.EXE stand-in hands over "COMPRESS FILE" and CNFZMR20 makes
# DATA.BAK from a DATA.FIL of a few MB with its report of the three sizes; then
# selection 14: A restores the same bytes from the local DATA.BAK, B makes an
# insurance backup on drive A (KARV_DRIVE_A, a temporary directory), and C brings it
# back from there after showing the drive's directory.
set -euo pipefail

: "${KARV_SUITE:?KARV_SUITE must name the suite directory}"
: "${KARV_BUILD:?KARV_BUILD must name the build directory}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/karv-e2e-backup.XXXXXX")
sock="karv-backup-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tool="$(cd "$KARV_BUILD" && pwd)/tools/karvlzw"
mkdir "$work/run" "$work/floppy" "$work/keep"
run="$work/run"
cp "$KARV_SUITE/CNFZMR20.EXE" "$KARV_SUITE/ZMR.EXE" "$run/"
cat >"$work/tmux.conf" <<'CONF'
set -g escape-time 0
set -g status off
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
row() { screen | sed -n "${1}p"; }
text_at() {
  local line
  line=$(row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}
# The text centred on the row as the programs centre it: column (80 - length) / 2,
# halves to the even neighbour.
centred_col() {
  local twice=$((80 - $1)) down=$(((80 - $1) / 2))
  if ((twice % 2 == 1 && down % 2 == 1)); then down=$((down + 1)); fi
  echo "$down"
}
expect_centred() {
  local col got want
  col=$(centred_col "${#2}")
  got=$(text_at "$1" "$col" "${#2}")
  want="${2% }"  # capture-pane drops blanks at the end of a row
  [ "${got% }" = "$want" ] || fail "row $1: '$got', want '$2' centred at column $col"
}
# Colours of one cell as "foreground/background" SGR numbers (capture-pane -e; tmux
# carries colours from line to line, so the capture is followed from the top).
attr_at() {
  local want_row=$1 want_col=$2 fg=39 bg=49 r=0 line i n col params p
  local -a ps
  while IFS= read -r line; do
    r=$((r + 1))
    col=0 i=0 n=${#line}
    while ((i < n)); do
      if [[ ${line:i:1} == $'\e' ]]; then
        params=${line:i+2}
        params=${params%%m*}
        i=$((i + 3 + ${#params}))
        IFS=';' read -ra ps <<<"${params:-0}"
        for p in "${ps[@]}"; do
          case $p in
            0) fg=39 bg=49 ;;
            3[0-7] | 39 | 9[0-7]) fg=$p ;;
            4[0-7] | 49 | 10[0-7]) bg=$p ;;
          esac
        done
        continue
      fi
      col=$((col + 1))
      if ((r == want_row && col == want_col)); then
        printf '%s/%s' "$fg" "$bg"
        return
      fi
      i=$((i + 1))
    done
    ((r < want_row)) || break
  done < <(tm capture-pane -p -e -t run)
  printf 'none'
}
expect_attr() {
  local got
  got=$(attr_at "$1" "$2")
  [ "$got" = "$3" ] || fail "row $1 column $2 coloured $got, want $3 ($4)"
}
# Bounded polls: about 30 seconds each (compressing a few MB under a sanitizer).
wait_for() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited for: $1"
}
wait_gone() {
  for _ in $(seq 300); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "waited for this to go: $1"
}
same_file() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

# A data file of about 3.5 MB: fixed-length records, empty preallocated records and
# some bytes that do not compress.
{
  head -c 2000000 < <(yes 'C00123 SMITH & SONS          1200 MAIN STREET     SPRINGFIELD   00012550')
  head -c 1000000 /dev/zero
  head -c 500000 /dev/urandom
} >"$run/DATA.FIL"
cp "$run/DATA.FIL" "$work/keep/DATA.FIL"
fil=$(stat -c %s "$run/DATA.FIL")

menu_prompt="Enter The 'NUMBER' Of Your Selection:"
backup_prompt="Make Your Selection: (A/B/C):"
standin_title=" KARV++ 2.0 - MAIN PROGRAM (STAND-IN) "

tm new-session -d -s run -x 80 -y 25 -c "$run" \
  "env KARV_DRIVE_A=$work/floppy KARV_CLOCK=refuse KARV_LPT1=file:$work/LPT1.PRN KARV_SOUND=off HISTFILE=/dev/null PS1='BACKUP> ' bash --norc --noprofile"
wait_for "BACKUP>"

# --- The main program asks for the compressed backup -----------------------------------
# shellcheck disable=SC2016  # expanded by the pane's shell
keys -l './ZMR.EXE; echo "rc=$?" > rc.txt; echo BACKUP-$((40 + 2))'
keys Enter
wait_for "$standin_title"
keys C
wait_for "BackUp File 'DATA.BAK' Has Been Created"
bak=$(stat -c %s "$run/DATA.BAK")
expect_centred 20 "BackUp File 'DATA.BAK' Has Been Created"
expect_centred 21 "DATA.FIL = $fil     DATA.BAK = $bak     SAVINGS = $((fil - bak)) Bytes"
expect_attr 21 40 30/47 "report: black on grey"
expect_centred 16 "Press Any Key To Exit Program: "
[ ! -e "$run/RUNWHAT.DAT" ] || fail "RUNWHAT.DAT left after the compress request"
# The backup is the codec's stream, byte for byte, and checks out.
"$tool" compress "$run/DATA.FIL" "$work/keep/DATA.BAK" || fail "karvlzw compress failed"
same_file "$run/DATA.BAK" "$work/keep/DATA.BAK"
"$tool" test "$run/DATA.BAK" >/dev/null || fail "karvlzw test refuses DATA.BAK"
((bak < fil / 3)) || fail "DATA.BAK has $bak bytes for $fil"
keys x
wait_for "BACKUP-42"
[ "$(cat "$run/rc.txt")" = "rc=0" ] || fail "the programs ended with $(cat "$run/rc.txt")"

# --- Selection 14, A: DATA.FIL from the local DATA.BAK ---------------------------------
printf 'damaged records' >"$run/DATA.FIL"
keys -l './CNFZMR20.EXE; echo "rc=$?" > rc.txt; echo RECONF-$((40 + 2))'
keys Enter
wait_for "$menu_prompt"
keys 14 Enter
wait_for "$backup_prompt"
expect_centred 3 "BACKUP DATA FILES"
expect_attr 9 7 93/40 "choice A: yellow on black"
keys A
wait_for "CONTINUE? (Y/N):"
expect_centred 3 " DECOMPRESS AND RENAME BACKUP FILE TO DATA FILE "
keys Y
wait_for "Successful Backup"
expect_centred 9 "Copy & DeCompress DATA.BAK To DATA.FIL"
same_file "$run/DATA.FIL" "$work/keep/DATA.FIL"
[ ! -e "$run/DATA.TMP" ] || fail "DATA.TMP left after the restore"
keys Enter
wait_for "$menu_prompt"

# --- B: the insurance backup on drive A ---------------------------------------------------
keys 14 Enter
wait_for "$backup_prompt"
keys B
wait_for "Enter 'TARGET' Drive To Receive Backup File: (A/B/C/D/E/F):"
expect_centred 3 "CREATE INSURANCE BACKUP FILE"
keys A
wait_for "Ready To Make Backup Copy? (Y/N):"
expect_centred 15 "READY TO COPY & COMPRESS 'DATA.FIL' TO DRIVE A:"
expect_centred 16 "Insert 'Insurance Backup' Disk Into Drive A:"
keys Y
wait_for "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL"
same_file "$work/floppy/DATA.BAK" "$work/keep/DATA.BAK"
[ ! -e "$run/DATA.TMP" ] || fail "DATA.TMP left after the insurance backup"
keys x
wait_for "$backup_prompt"

# --- C: back from drive A, after its directory ---------------------------------------------
printf 'damaged again' >"$run/DATA.FIL"
rm "$run/DATA.BAK"
keys C
wait_for "Enter 'SOURCE' Drive Of Insurance Backup File: (A/B/C/D/E/F):"
expect_centred 3 "DECOMPRESS, COPY & USE INSURANCE BACKUP FILE"
keys A
wait_for "Ready To Copy A:DATA.BAK File? (Y/N):"
keys Y
wait_for "IS 'DATA.BAK' IN THIS FILE DIRECTORY? (Y/N):"
row 2 | grep -qF " Directory of A:\\" || fail "no directory heading on row 2"
row 4 | grep -qE "^DATA     BAK +$bak " || fail "row 4 does not list DATA.BAK with $bak bytes: $(row 4)"
keys Y
wait_for "BACKUP COMPLETE -- NO ERRORS DETECTED"
expect_attr 17 "$(centred_col 37)" 97/40 "completion: bright white on black"
same_file "$run/DATA.FIL" "$work/keep/DATA.FIL"
[ ! -e "$run/DATA.BAK" ] || fail "the copied DATA.BAK is still there after the restore"
[ ! -e "$run/DATA.TMP" ] || fail "DATA.TMP left after the restore"
keys x
wait_for "$backup_prompt"

# --- Out: Esc to the menu, F10 to the stand-in, Q to the shell ---------------------------
keys Escape
wait_for "$menu_prompt"
keys F10
wait_for "$standin_title"
keys Q
wait_for "RECONF-42"
[ "$(cat "$run/rc.txt")" = "rc=0" ] || fail "the programs ended with $(cat "$run/rc.txt")"
left=""
for f in "$run"/* "$run"/.[!.]* "$work/floppy"/.[!.]*; do
  [ -e "$f" ] || continue
  case ${f##*/} in
    CNFZMR20.EXE | ZMR.EXE | ZMR.CNF | MORETAX.DAT | DATA.FIL | rc.txt) ;;
    *) left="$left ${f##*/}" ;;
  esac
done
[ -z "$left" ] || fail "files left behind:$left"

echo "backup: PASS"
