#!/usr/bin/env bash
# The business folder of scripts/start.sh: made outside the source tree on the first
# start and named; an old suite/ folder's data moved there (the programs' copies left),
# a name the folder already holds left where it was and said, nothing moved while a
# program holds a lock there; the stand-in linked unless the folder has its own ZMR.EXE;
# a folder inside the source tree refused. Each case in a scratch tree of its own.
set -u
source "$(dirname "$0")/../../scripts/business_folder.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {  # check NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] && return
  echo "FAIL: $1: expected [$2], got [$3]"
  failures=$((failures + 1))
}

# new_case NAME: a source tree with an old suite/ folder, the build's programs and a
# data home, all under $scratch/NAME.
new_case() {
  base=$scratch/$1
  tree=$base/tree
  programs=$tree/build/suite
  mkdir -p "$programs" "$tree/suite" "$base/home"
  for p in "${start_programs[@]}"; do
    printf 'program %s\n' "$p" >"$programs/$p"
    printf 'old copy %s\n' "$p" >"$tree/suite/$p"
  done
  export XDG_DATA_HOME=$base/home HOME=$base
  folder=$(business_folder_path)
}

prepare() {  # runs prepare_business_folder; sets rc, out, err
  prepare_business_folder "$folder" "$tree/suite" "$programs" "$tree" >"$base/out" 2>"$base/err"
  rc=$?
  out=$(cat "$base/out")
  err=$(cat "$base/err")
}

# --- The first start, then the next: made and named once ---------------------------------
new_case first
check "folder under XDG_DATA_HOME" "$base/home/karv/business" "$folder"
prepare
check "first start status" 0 "$rc"
check "first start says" "start.sh: made the business folder $folder for the suite's settings and data
start.sh: the suite runs in the business folder $folder" "$out"
check "first start news" yes "$start_news"
check "stand-in linked" "$programs/ZMR.EXE" "$(readlink "$folder/ZMR.EXE")"
check "nothing but the link" "ZMR.EXE" "$(ls -A "$folder")"
prepare
check "next start says" "start.sh: the suite runs in the business folder $folder" "$out"
check "next start has no news" "" "$start_news"

# A relative XDG_DATA_HOME is no setting: the home's own folder is used.
XDG_DATA_HOME=relative/path
check "relative XDG_DATA_HOME" "$base/.local/share/karv/business" "$(business_folder_path)"

# --- An old suite/ folder's data moved, the programs' copies left ------------------------
new_case moved
printf 'settings\r\n' >"$tree/suite/ZMR.CNF"
printf 'taxes' >"$tree/suite/MORETAX.DAT"
printf 'list' >"$tree/suite/march.pkl"
printf 'lpt1 = file:x\n' >"$tree/suite/karv.conf"
mkdir "$tree/suite/letters" && printf 'x' >"$tree/suite/letters/a.txt"
prepare
check "moved status" 0 "$rc"
check "moved says" "start.sh: made the business folder $folder for the suite's settings and data
start.sh: moved MORETAX.DAT ZMR.CNF karv.conf letters march.pkl from $tree/suite to $folder, where the suite keeps them from now on
start.sh: $tree/suite holds no data any more and is not used
start.sh: the suite runs in the business folder $folder" "$out"
check "ZMR.CNF moved byte for byte" "$(printf 'settings\r\n' | od -An -c)" "$(od -An -c <"$folder/ZMR.CNF")"
check "folder moved whole" "x" "$(cat "$folder/letters/a.txt")"
check "only the programs' copies left" "CNFZMR20.EXE ZMR.EXE ZMR_2.EXE" "$(ls "$tree/suite" | tr '\n' ' ' | sed 's/ $//')"
check "a program copy is not moved" "no" "$([ -e "$folder/CNFZMR20.EXE" ] && echo yes || echo no)"

# --- A name the folder holds already, in another case of letters: left and said -------------
new_case both
mkdir -p "$folder"
printf 'newer' >"$folder/zmr.cnf"
printf 'older' >"$tree/suite/ZMR.CNF"
printf 'inv' >"$tree/suite/INVNTORY.DAT"
prepare
check "both status" 0 "$rc"
check "both says" "start.sh: moved INVNTORY.DAT from $tree/suite to $folder, where the suite keeps them from now on
start.sh: left ZMR.CNF in $tree/suite: $folder has its own; compare them and move by hand what you need
start.sh: the suite runs in the business folder $folder" "$out"
check "folder's own file kept" newer "$(cat "$folder/zmr.cnf")"
check "old file kept where it was" older "$(cat "$tree/suite/ZMR.CNF")"
check "no second settings file" "" "$(ls "$folder" | grep -x ZMR.CNF)"

# --- A lock held in the old folder: nothing moved ----------------------------------------
new_case held
printf 'settings' >"$tree/suite/ZMR.CNF"
: >"$tree/suite/.ZMR.CNF.LCK"
flock -o "$tree/suite/.ZMR.CNF.LCK" sleep 30 &  # -o: only flock itself holds the lock
holder=$!
for _ in $(seq 50); do flock -n "$tree/suite/.ZMR.CNF.LCK" true || break; sleep 0.1; done
prepare
sleeper=$(pgrep -P "$holder")
kill "$holder" $sleeper 2>/dev/null
wait "$holder" 2>/dev/null
check "held status" 1 "$rc"
check "held says why" "start.sh: a program of the suite is still working in $tree/suite ($tree/suite/.ZMR.CNF.LCK is held): end it, then start again" "$err"
check "held: not moved" settings "$(cat "$tree/suite/ZMR.CNF")"
check "held: nothing in the folder" "" "$(ls -A "$folder")"
# Let go, the same lock file no longer stops the move; the hidden lock file stays.
prepare
check "let go: status" 0 "$rc"
check "let go: moved" settings "$(cat "$folder/ZMR.CNF")"

# --- The folder's own ZMR.EXE kept; a link that leads nowhere replaced -------------------
new_case own
mkdir -p "$folder"
printf 'DOS main program' >"$folder/zmr.exe"
prepare
check "own ZMR.EXE status" 0 "$rc"
check "own ZMR.EXE said" "start.sh: left $folder's own ZMR.EXE as it is (the suite starts it as the main program)" "$(sed -n 1p <<<"$out")"
check "own ZMR.EXE kept" "DOS main program" "$(cat "$folder/zmr.exe")"
check "no second ZMR.EXE" "" "$(ls "$folder" | grep -x ZMR.EXE)"
rm "$folder/zmr.exe"
ln -s "$base/gone/ZMR.EXE" "$folder/ZMR.EXE"
prepare
check "dangling link replaced" "$programs/ZMR.EXE" "$(readlink "$folder/ZMR.EXE")"

# --- A business folder inside the source tree is refused --------------------------------
new_case inside
XDG_DATA_HOME=$tree/data
folder=$(business_folder_path)
prepare
check "inside status" 1 "$rc"
check "inside says why" "start.sh: $folder is inside the source tree $tree, where a clean of the tree would delete it; set XDG_DATA_HOME to a folder outside it" "$err"
check "inside: nothing made" no "$([ -e "$tree/data" ] && echo yes || echo no)"

[ "$failures" -eq 0 ] && echo "start folder: PASS"
[ "$failures" -eq 0 ]
