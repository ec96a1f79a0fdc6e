#!/usr/bin/env bash
# The shell tools by the usual conventions: --help (and -h) on standard output with
# status 0, --version with the build's package version, a wrong command line still
# refused with status 64; and the bash completion the package installs, loaded in bash
# from its installed place under each tool's name, offering exactly the subcommands and
# options that the tool's own --help lists.
set -u
: "${KARV_BUILD:?KARV_BUILD must name the build folder}"
build=$(cd "$KARV_BUILD" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
check() {  # check NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] && return
  echo "FAIL: $1: expected [$2], got [$3]"
  failures=$((failures + 1))
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in $build/CMakeCache.txt"; exit 1; }
declare -A path=([karv]=tools/karv/karv [karvlzw]=tools/karvlzw [karvcsv]=tools/csv/karvcsv
                 [karvpdf]=tools/karvpdf)
tools=(karv karvlzw karvcsv karvpdf)

run() {  # run TOOL ARGS...: sets rc, out, err
  local tool=$1
  shift
  "$build/${path[$tool]}" "$@" >out.txt 2>err.txt
  rc=$?
  out=$(cat out.txt)
  err=$(cat err.txt)
}

for t in "${tools[@]}"; do
  for opt in --help -h; do
    run "$t" "$opt"
    check "$t $opt status" 0 "$rc"
    check "$t $opt on stdout" "usage: $t" "$(head -c $((${#t} + 7)) <<<"$out")"
    check "$t $opt stderr" "" "$err"
  done
  run "$t" --version
  check "$t --version status" 0 "$rc"
  check "$t --version" "$t (karv) $version" "$(head -n 1 <<<"$out")"
  check "$t --version stderr" "" "$err"
  # A full standard output is a failure, not a silent success.
  "$build/${path[$t]}" --help >/dev/full 2>/dev/null
  check "$t --help into a full disk" 1 "$?"
  run "$t" --frobnicate
  check "$t wrong option status" 64 "$rc"
  check "$t wrong option usage on stderr" "usage: $t" "$(head -c $((${#t} + 7)) <<<"$err")"
  check "$t wrong option stdout" "" "$out"
done
# Help after a subcommand is still help; after "--" it is an argument.
run karvcsv export --help
check "karvcsv export --help" 0 "$rc"
check "karvcsv export --help stdout" "usage: karvcsv" "$(head -c 14 <<<"$out")"
run karv -- --help
check "karv -- --help is a folder" "1 karv: $dir/--help: no such folder" "$rc $err"

# --- Completion, from the installed place ---------------------------------------------
prefix="$dir/prefix"
cmake --install "$build" --prefix "$prefix" >install.log || { echo "FAIL: install"; exit 1; }
completions="$prefix/share/bash-completion/completions"

# complete TOOL WORDS...: what bash completes for the last word, one per line, sorted,
# with the script loaded as bash-completion loads it (sourced by the tool's name).
complete_words() {
  local tool=$1
  shift
  bash --norc --noprofile -c '
    source "$1/$2" || exit 1
    spec=$(complete -p "$2") || exit 1
    fn=${spec#*-F }
    fn=${fn%% *}
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$fn"
    printf "%s\n" "${COMPREPLY[@]}"' complete "$completions" "$tool" "$tool" "$@" |
    sed '/^$/d' | sort
}

# The subcommands and options each tool's --help names.
help_words() {
  "$build/${path[$1]}" --help |
    sed -n "s/^\(usage:\)\? *$1 //p" |
    grep -oE '(^[a-z]+|--[a-z]+)' | sort -u
}

# In an empty folder the first word offers only the subcommands and options.
mkdir empty
for t in "${tools[@]}"; do
  [ -f "$completions/$t" ] || { check "$t completion installed" yes no; continue; }
  offered=$(cd empty && (complete_words "$t" ""; complete_words "$t" -) | sort -u)
  check "$t completion offers what --help lists" "$(help_words "$t")" "$offered"
done

mkdir -p sub
: >DATA.FIL
: >DATA.BAK
: >INVNTORY.DAT
check "karvlzw subcommand prefix" "compress" "$(complete_words karvlzw co)"
check "karvlzw files after compress" "DATA.BAK
DATA.FIL" "$(complete_words karvlzw compress DA)"
check "karvlzw second file" "DATA.BAK" "$(complete_words karvlzw compress DATA.FIL DATA.B)"
check "karvlzw nothing past test's one file" "" "$(complete_words karvlzw test DATA.BAK "")"
check "karvlzw nothing after an unknown subcommand" "" "$(complete_words karvlzw frob "")"
check "karvcsv subcommands" "export
import" "$(complete_words karvcsv "" | grep -v '^-')"
check "karvcsv file after export" "INVNTORY.DAT" "$(complete_words karvcsv export INV)"
: >"two words.csv"
check "a name with a blank is one word" "two words.csv" "$(complete_words karvcsv import two)"
check "karvpdf paper names" "a4
letter" "$(complete_words karvpdf --paper "")"
check "karvpdf file after --text" "DATA.BAK
DATA.FIL" "$(complete_words karvpdf --text DATA)"
check "karv folders only" "sub" "$(complete_words karv s)"
check "karv folders, not files" "" "$(complete_words karv DATA)"

# Every paper name offered is one karvpdf takes.
printf 'hello\r\n' >LPT1.PRN
for paper in $(complete_words karvpdf --paper ""); do
  run karvpdf --paper "$paper" LPT1.PRN "out-$paper.pdf"
  check "karvpdf --paper $paper" 0 "$rc"
done

[ "$failures" -eq 0 ] && echo "tool options: PASS"
[ "$failures" -eq 0 ]
