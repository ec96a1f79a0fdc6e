# Shared by the end-to-end tests of the command-line tools: the tool from the build, a
# fresh current directory, and checks that are counted and told at the end.
# Source it after setting tool_name, then call check ... and finally checks_done.
tool="$(cd "${KARV_BUILD:?}" && pwd)/tools/${tool_name:?}"
[ -x "$tool" ] || { echo "FAIL: $tool is not built"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
passes=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passes=$((passes + 1))
  else
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

checks_done() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
