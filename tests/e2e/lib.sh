# Shared by the end-to-end tests: a fresh directory, a private tmux server holding the
# program in a pane named "run" of exactly 80 x 25, and bounded waits on its screen.
# Source it, then call e2e_setup NAME.
#   work  the directory the programs run in (copy them in from $KARV_SUITE)
#   priv  a private directory beside it: tmux's configuration and socket
# Every wait polls at most E2E_POLLS times (default 100), 0.1 s apart.

: "${KARV_SUITE:?KARV_SUITE must name the suite directory}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

e2e_setup() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/karv-e2e-$1.XXXXXX")
  priv=$(mktemp -d "${TMPDIR:-/tmp}/karv-e2e-$1-tmux.XXXXXX")
  sock="karv-$1-$$"
  export TMUX_TMPDIR="$priv"  # the server's socket goes with the directory
  printf 'set -g escape-time 0\nset -g status off\nset -g remain-on-exit on\n' >"$priv/tmux.conf"
  # No user's machine settings file is read; a test may write one here.
  export XDG_CONFIG_HOME="$priv/config"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work" "$priv"
}

# The environment every run gets: the real clock is never set and nothing is printed
# for real or sounded.
e2e_env="KARV_CLOCK=refuse KARV_SOUND=off"

tm() { tmux -L "$sock" -f "$priv/tmux.conf" "$@"; }
# Starts a command line in the pane "run", in $work; e2e_respawn starts another in the
# same pane, ending what runs there.
e2e_command() { echo "env $e2e_env KARV_LPT1=file:$work/LPT1.PRN $*"; }
e2e_start() { tm new-session -d -s run -x 80 -y 25 -c "$work" "$(e2e_command "$@")"; }
e2e_respawn() { tm respawn-pane -k -t run -c "$work" "$(e2e_command "$@")"; }
# At CNFZMR20's menu: selection 15 orders the customer records erased; back at the menu.
order_customer_erase() {
  keys 15 Enter
  wait_for "Continue Or Quit? (C/Q):"
  keys C
  wait_for "Delete Which File? (A/C/I/Q):"
  keys C
  wait_for "DELETE CUSTOMER FILE - Are You Sure? (Y/N):"
  keys Y
  wait_gone "Delete Which File?"
  wait_for "Continue Or Quit? (C/Q):"
  keys Q
  wait_for "Enter The 'NUMBER' Of Your Selection:"
}
# At the backup screen's menu (selection 14): flow B onto drive $1, answered up to its
# work; the caller waits for what it ends with.
insurance_backup_to() {
  keys B
  wait_for "Enter 'TARGET' Drive To Receive Backup File: (A/B/C/D/E/F):"
  keys "$1"
  wait_for "Ready To Make Backup Copy? (Y/N):"
  keys Y
}
# At the backup screen's menu: flow C from drive $1, both questions answered Y.
restore_from() {
  keys C
  wait_for "Enter 'SOURCE' Drive Of Insurance Backup File: (A/B/C/D/E/F):"
  keys "$1"
  wait_for "Ready To Copy $1:DATA.BAK File? (Y/N):"
  keys Y
  wait_for "IS 'DATA.BAK' IN THIS FILE DIRECTORY? (Y/N):"
  keys Y
}
# CNFZMR20 started (or started again in place of what runs in the pane) and at its menu.
reconfig_start() {
  e2e_start ./CNFZMR20.EXE
  wait_for "Enter The 'NUMBER' Of Your Selection:"
}
reconfig_restart() {
  e2e_respawn ./CNFZMR20.EXE
  wait_for "Enter The 'NUMBER' Of Your Selection:"
}
screen() { tm capture-pane -p -t run; }
keys() { tm send-keys -t run "$@"; }
rub() { for _ in $(seq "$1"); do keys BSpace; done; }     # Backspace n times
enters() { for _ in $(seq "$1"); do keys Enter; done; }  # Enter n times
typed() { tm send-keys -t run -l "$1"; }
# Row r (1-based); the pane is exactly 80 x 25, so rows and columns are the program's.
row() { screen | sed -n "${1}p"; }
cursor() { tm display-message -p -t run '#{cursor_y} #{cursor_x}'; }  # 0-based

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2 2>/dev/null || true
  exit 1
}

# Characters from (row, column) on.
text_at() {
  local line
  line=$(row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}
expect_text() {
  local got
  got=$(text_at "$1" "$2" "${#3}")
  [ "$got" = "$3" ] || fail "row $1 column $2: '$got', want '$3'"
}
# The column the programs centre a text of this length at: (80 - length) / 2, halves
# to the even neighbour.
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

# Colours of the cell at (row, column) as "foreground/background" SGR numbers, read
# from capture-pane -e. tmux carries colours from one line to the next, so the capture
# is followed from the top.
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

wait_for() {
  for _ in $(seq "${E2E_POLLS:-100}"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited for: $1"
}
wait_gone() {
  for _ in $(seq "${E2E_POLLS:-100}"); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "waited for this to go: $1"
}
wait_text() {
  for _ in $(seq "${E2E_POLLS:-100}"); do
    [ "$(text_at "$1" "$2" "${#3}")" = "$3" ] && return 0
    sleep 0.1
  done
  fail "waited for '$3' at row $1 column $2"
}
wait_row() {
  for _ in $(seq "${E2E_POLLS:-100}"); do
    row "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "waited for '$2' on row $1"
}

# Waits until the pane runs the program with ZMR.CNF written (or the pane has ended well,
# for a program that is quicker than the poll).
wait_launched() {
  local state=""
  for _ in $(seq "${E2E_POLLS:-100}"); do
    state=$(tm display-message -p -t run '#{pane_current_command} #{pane_dead} #{pane_dead_status}')
    case "$state" in
      "$1 "* | *" 1 0") [ -f "$work/ZMR.CNF" ] && return 0 ;;
    esac
    sleep 0.1
  done
  fail "$1 was not started (pane: $state)"
}

# Bytes of line n of a file, as hex; expect_line FILE N TEXT wants TEXT and CR LF.
line_hex() { sed -n "${2}p" "$1" | od -An -v -tx1 | tr -d ' \n'; }
expect_line() {
  local want
  want=$(printf '%s\r\n' "$3" | od -An -v -tx1 | tr -d ' \n')
  [ "$(line_hex "$1" "$2")" = "$want" ] || fail "$1 line $2 is $(line_hex "$1" "$2"), want '$3'"
}
