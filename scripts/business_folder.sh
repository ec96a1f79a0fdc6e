# shellcheck shell=bash
# The business folder that scripts/start.sh runs the suite in: outside the source tree,
# so that neither a rebuild nor `git clean -fdx` can reach the user's settings and data.
# Sourced by start.sh (and by its test); each function says what it did on standard
# output, or why it could not on standard error, in lines starting "start.sh:".

# The suite's programs, which the build makes and keeps; everything else in an old
# suite/ folder of the source tree is the user's.
start_programs=(CNFZMR20.EXE ZMR_2.EXE ZMR.EXE)

say() { echo "start.sh: $*"; }
complain() { echo "start.sh: $*" >&2; }

# The folder's path: ${XDG_DATA_HOME:-~/.local/share}/karv/business (a relative
# XDG_DATA_HOME is no setting, as the XDG rules say).
business_folder_path() {
  local data=${XDG_DATA_HOME:-}
  if [ "${data:0:1}" != / ]; then
    [ -n "${HOME:-}" ] || { complain "neither XDG_DATA_HOME nor HOME is set"; return 1; }
    data=$HOME/.local/share
  fi
  echo "$data/karv/business"
}

# has_entry FOLDER NAME: FOLDER holds NAME in some case of letters (DOS names are not
# case-sensitive), even as a dangling link.
has_entry() {
  local entry name want=${2,,}
  for entry in "$1"/* "$1"/.*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    [ "${name,,}" = "$want" ] && return 0
  done
  return 1
}

# is_inside FOLDER TREE: FOLDER is TREE or lies under it, links resolved.
is_inside() {
  local folder tree
  folder=$(realpath -m -- "$1") tree=$(realpath -m -- "$2")
  [ "$folder" = "$tree" ] || [ "${folder#"$tree"/}" != "$folder" ]
}

# move_old_data OLD FOLDER: moves the user's files from the old suite/ folder of the
# source tree into FOLDER. A name FOLDER already holds stays in OLD, said; nothing is
# moved while a program of the suite holds a lock in OLD.
move_old_data() {
  local old=$1 folder=$2 entry name lock
  [ -d "$old" ] || return 0
  for lock in "$old"/.*.LCK; do
    [ -f "$lock" ] || continue
    if ! flock -n "$lock" true; then
      complain "a program of the suite is still working in $old ($lock is held): end it, then start again"
      return 1
    fi
  done
  local moved=() left=() failed=()
  for entry in "$old"/*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    [[ " ${start_programs[*]} " == *" $name "* ]] && continue
    if has_entry "$folder" "$name"; then
      left+=("$name")
    elif mv -n -- "$entry" "$folder/" 2>/dev/null && [ ! -e "$entry" ] && [ ! -L "$entry" ]; then
      moved+=("$name")
    else
      failed+=("$name")
    fi
  done
  [ ${#moved[@]} -eq 0 ] ||
    say "moved ${moved[*]} from $old to $folder, where the suite keeps them from now on"
  [ ${#left[@]} -eq 0 ] ||
    say "left ${left[*]} in $old: $folder has its own; compare them and move by hand what you need"
  if [ ${#failed[@]} -ne 0 ]; then
    complain "could not move ${failed[*]} from $old to $folder; nothing of them was lost"
    return 1
  fi
  [ ${#moved[@]} -eq 0 ] || [ ${#left[@]} -ne 0 ] ||
    say "$old holds no data any more and is not used"
}

# link_main_program FOLDER PROGRAMS: ZMR.EXE in FOLDER links to the build's stand-in for
# the main program, unless FOLDER has a ZMR.EXE of its own (a link that leads nowhere
# is replaced). CNFZMR20.EXE and ZMR_2.EXE need no link: the suite finds them beside the
# running program.
link_main_program() {
  local folder=$1 target=$2/ZMR.EXE link=$1/ZMR.EXE
  if [ -L "$link" ] && [ "$(readlink -- "$link")" = "$target" ]; then return 0; fi
  if [ -L "$link" ] && [ ! -e "$link" ]; then
    ln -sfn -- "$target" "$link" && say "replaced ZMR.EXE in $folder, a link that led nowhere"
    return
  fi
  if has_entry "$folder" ZMR.EXE; then
    say "left $folder's own ZMR.EXE as it is (the suite starts it as the main program)"
    return 0
  fi
  ln -s -- "$target" "$link"
}

# prepare_business_folder FOLDER OLD PROGRAMS TREE: makes FOLDER on the first start,
# moves OLD's data there and links the stand-in. Sets start_news when it said something
# the user should read before the suite's screen covers it.
prepare_business_folder() {
  local folder=$1 old=$2 programs=$3 tree=$4
  start_news=
  if is_inside "$folder" "$tree"; then
    complain "$folder is inside the source tree $tree, where a clean of the tree would delete it; set XDG_DATA_HOME to a folder outside it"
    return 1
  fi
  if [ ! -d "$folder" ]; then
    mkdir -p -- "$folder" || { complain "cannot make the business folder $folder"; return 1; }
    say "made the business folder $folder for the suite's settings and data"
    start_news=yes
  fi
  local said
  said=$(move_old_data "$old" "$folder") || { [ -z "$said" ] || echo "$said"; return 1; }
  [ -z "$said" ] || { echo "$said"; start_news=yes; }
  said=$(link_main_program "$folder" "$programs") || return 1
  [ -z "$said" ] || { echo "$said"; start_news=yes; }
  say "the suite runs in the business folder $folder"
}
