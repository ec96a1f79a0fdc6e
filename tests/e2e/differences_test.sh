#!/usr/bin/env bash
# The list of differences from the DOS suite is kept twice, in the README and in
# karv(7): both name the same rows in the same order, and every row says what the DOS
# suite did, what this suite does and why (no cell left empty).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
readme=$root/README.md
page=$root/doc/man/karv.7
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The README's rows: the table lines of its section, header and rules left out.
section=$(awk '/^## Differences from the DOS suite$/ {on = 1; next} /^## / {on = 0} on' "$readme")
[ -n "$section" ] || fail "the README has no section 'Differences from the DOS suite'"
rows=$(grep '^| ' <<<"$section" | grep -v '^| What | The DOS suite | This suite | Why |$')
[ -n "$rows" ] || fail "the README's section holds no rows"
while IFS= read -r row; do
  cells=$(awk -F' [|] ' '{print NF}' <<<"${row#| }")
  [ "$cells" = 4 ] || fail "README row has $cells cells, not 4: $row"
  grep -qE '\|  *\|' <<<"$row" && fail "README row with an empty cell: $row"
done <<<"$rows"
readme_topics=$(sed -E 's/^\| ([^|]*[^ |]) \|.*/\1/' <<<"$rows")

# The manual page's entries: each .It followed by the three sentences.
page_topics=$(sed -n 's/^\.It //p' "$page")
awk '
  /^\.It / { topic = substr($0, 5); want = 1; next }
  want == 1 && !/^The DOS suite: ./ { print "FAIL: karv(7) " topic ": no \"The DOS suite:\" line"; bad = 1 }
  want == 2 && !/^This suite: ./ { print "FAIL: karv(7) " topic ": no \"This suite:\" line"; bad = 1 }
  want == 3 && !/^Why: ./ { print "FAIL: karv(7) " topic ": no \"Why:\" line"; bad = 1 }
  want { want = want == 3 ? 0 : want + 1 }
  END { exit bad }' "$page" || failures=$((failures + 1))

if [ "$readme_topics" != "$page_topics" ]; then
  fail "the README and karv(7) name different rows:"
  diff <(echo "$readme_topics") <(echo "$page_topics") | sed 's/^/  /'
fi

[ "$failures" -eq 0 ] && echo "differences: PASS"
[ "$failures" -eq 0 ]
