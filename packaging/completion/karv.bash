# shellcheck shell=bash
# Bash completion for the suite's shell tools: karv, karvlzw, karvcsv and karvpdf.
# Installed once for each tool's name in bash-completion's folder, where it is loaded
# when the tool is first completed; it also works sourced on its own (plain bash, no
# bash-completion functions needed). Keep the words in step with each tool's --help.

# Pre: COMP_WORDS and COMP_CWORD are set. Offers the words of $1 that start with the
# word being completed.
_karv_words() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
}

# File names starting with the word being completed; directories too, so the user can
# go down into them.
_karv_files() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

_karv_dirs() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}

# The arguments before the one being completed, leaving out the tool's name, into the
# caller's local _karv_args.
_karv_before() {
  local i
  _karv_args=()
  for ((i = 1; i < COMP_CWORD; i++)); do _karv_args+=("${COMP_WORDS[i]}"); done
}

_karv_karvlzw() {
  local -a _karv_args
  _karv_before
  if [ ${#_karv_args[@]} -eq 0 ]; then
    _karv_words "compress expand test --help --version"
    return
  fi
  local want=0  # how many file names the subcommand takes
  case ${_karv_args[0]} in
    compress | expand) want=2 ;;
    test) want=1 ;;
  esac
  if [ $((${#_karv_args[@]} - 1)) -lt "$want" ]; then _karv_files; else COMPREPLY=(); fi
}

_karv_karvcsv() {
  local -a _karv_args
  _karv_before
  if [ ${#_karv_args[@]} -eq 0 ]; then
    _karv_words "export import --help --version"
    return
  fi
  local want=0
  case ${_karv_args[0]} in
    export | import) want=2 ;;
  esac
  if [ $((${#_karv_args[@]} - 1)) -lt "$want" ]; then _karv_files; else COMPREPLY=(); fi
}

_karv_karvpdf() {
  local -a _karv_args
  _karv_before
  local cur=${COMP_WORDS[COMP_CWORD]}
  local n=${#_karv_args[@]}
  if [ "$n" -gt 0 ] && [ "${_karv_args[n - 1]}" = --paper ]; then
    _karv_words "letter a4"
    return
  fi
  case $cur in
    -*) _karv_words "--paper --text --help --version" ;;
    *) _karv_files ;;
  esac
}

_karv_karv() {
  local -a _karv_args
  _karv_before
  local cur=${COMP_WORDS[COMP_CWORD]}
  case ${_karv_args[0]:-} in
    history)
      if [ ${#_karv_args[@]} -eq 1 ]; then _karv_dirs; else COMPREPLY=(); fi
      return
      ;;
    undo)
      if [ ${#_karv_args[@]} -eq 1 ]; then _karv_files; else COMPREPLY=(); fi
      return
      ;;
  esac
  case $cur in
    -*) _karv_words "--standin --help --version" ;;
    *)
      _karv_dirs
      [ ${#_karv_args[@]} -eq 0 ] && mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "history undo" -- "$cur")
      ;;
  esac
}

complete -F _karv_karv karv
complete -F _karv_karvlzw karvlzw
complete -F _karv_karvcsv karvcsv
complete -F _karv_karvpdf karvpdf
