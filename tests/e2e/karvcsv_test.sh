#!/usr/bin/env bash
# The users' CSV tool from the shell: a spreadsheet's CSV imported into INVNTORY.DAT
# byte for byte, exported and imported again unchanged, a refused import that leaves
# the old file whole, and the exit status of each failure.
set -euo pipefail
tool="$(cd "${KARV_BUILD:?}" && pwd)/tools/csv/karvcsv"
[ -x "$tool" ] || { echo "FAIL: $tool is not built"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run() {  # run ARGS...: sets rc, err
  set +e
  "$tool" "$@" >out.txt 2>err.txt
  rc=$?
  set -e
  err=$(cat err.txt)
}

# --- A spreadsheet's CSV: a byte-order mark, CR LF, quotes and commas in a field -------
printf '\xef\xbb\xbfDescription,Wholesale,Markup,Retail,Category\r\n"Bolt, 10mm ""hex""",10,0.5,,3\r\nCaf\xc3\xa9,1.25,,,\r\n' >sheet.csv
run import sheet.csv INVNTORY.DAT
[ "$rc" = 0 ] || fail "import exit $rc: $err"
{
  printf '%-30s' 'Bolt, 10mm "hex"'
  printf '\xe8\x03\x00\x00\x00\x00\x00\x3f\xdc\x05\x00\x00\x03\x00'
  printf 'Caf\x82%26s' ''
  printf '\x7d\x00\x00\x00\x00\x00\x00\x00\x7d\x00\x00\x00\x00\x00'
} >expected.dat
cmp -s expected.dat INVNTORY.DAT || { od -An -tx1 INVNTORY.DAT >&2; fail "INVNTORY.DAT differs"; }

# --- Export, to a file and to standard output, and back again --------------------------
run export INVNTORY.DAT out.csv
[ "$rc" = 0 ] || fail "export exit $rc: $err"
[ "$(head -1 out.csv)" = $'description,wholesale,markup,retail,category\r' ] || fail "header: $(head -1 out.csv)"
grep -qF '"Bolt, 10mm ""hex""",10.00,0.5,15.00,3' out.csv || fail "the bolt row: $(cat out.csv)"
run export INVNTORY.DAT
cmp -s out.txt out.csv || fail "standard output differs from the file"
run import out.csv AGAIN.DAT
[ "$rc" = 0 ] || fail "import again exit $rc: $err"
cmp -s INVNTORY.DAT AGAIN.DAT || fail "export then import changed the bytes"

# --- A packing list by its name: totals worked out again, and back unchanged ------------
printf 'Quantity,Description,Price,Total\r\n2.7,"Washer, ""A2""",0.35,999\r\n,  second line,,\r\n' >list.csv
run import list.csv march.pkl
[ "$rc" = 0 ] || fail "packing list import exit $rc: $err"
[ "$(stat -c %s march.pkl)" = 96 ] || fail "march.pkl is $(stat -c %s march.pkl) bytes, want 96"
# Line 1: quantity 2.7 as a single, then the total 0.95 at offset 44.
[ "$(od -An -tx1 -j0 -N4 march.pkl | tr -d ' ')" = cdcc2c40 ] || fail "quantity bytes"
[ "$(od -An -tx1 -j44 -N4 march.pkl | tr -d ' ')" = 5f000000 ] || fail "line total bytes"
run export march.pkl list2.csv
grep -qF '2.7,"Washer, ""A2""",0.35,0.95' list2.csv || fail "the washer row: $(cat list2.csv)"
grep -qF ',"  second line",,' list2.csv || fail "the line of text alone: $(cat list2.csv)"
run import list2.csv again.pkl
cmp -s march.pkl again.pkl || fail "the packing list changed on its way through CSV"
rm list.csv list2.csv march.pkl again.pkl

# --- A refused import writes nothing ---------------------------------------------------------
cp INVNTORY.DAT before.dat
printf 'description,wholesale,markup,retail,category\r\nok,1,,,\r\ndear,100000,,,\r\n\xe2\x82\xac,1,,,\r\n' >bad.csv
run import bad.csv INVNTORY.DAT
[ "$rc" = 1 ] || fail "refused import exit $rc"
grep -qF "bad.csv row 3: the wholesale price 100000 is outside" <<<"$err" || fail "row 3 not named: $err"
grep -qF "bad.csv row 4: the character U+20AC" <<<"$err" || fail "row 4 not named: $err"
grep -qF "INVNTORY.DAT not written: 2 rows refused" <<<"$err" || fail "no summary: $err"
cmp -s before.dat INVNTORY.DAT || fail "a refused import changed INVNTORY.DAT"
[ "$(ls | grep -c -v -E '^(INVNTORY.DAT|AGAIN.DAT|before.dat|expected.dat|sheet.csv|bad.csv|out.csv|out.txt|err.txt)$')" = 0 ] ||
  fail "files left behind: $(ls)"

# --- Spreadsheet cells, a ";" file and the suite's symbols from ZMR.CNF beside the file ----
mkdir shop
{
  printf 'KARV++ 2.0\r\n'
  for n in $(seq 1 100); do
    case $n in
      64) printf '\x9c\r\n' ;;  # the pound sign in code page 437
      65) printf ',\r\n' ;;
      *) printf 'x\r\n' ;;
    esac
  done
} >shop/ZMR.CNF
printf 'Description;Wholesale;Markup;Retail;Category\r\n"=HYPERLINK(""x"")";\xc2\xa31.234,50;50%%;1.851,75;2\r\n;;;;\r\n;;;;\r\n'"''"'90s;12,5;0,125;14,00;\r\n' >semi.csv
run import semi.csv shop/INVNTORY.DAT
[ "$rc" = 0 ] || fail "the ; file exit $rc: $err"
grep -qF "semi.csv: the retail price of row 5 differs" <<<"$err" || fail "no note on retail prices: $err"
grep -qF "semi.csv: row 5 holds numbers with more decimals" <<<"$err" || fail "no note on decimals: $err"
[ "$(stat -c %s shop/INVNTORY.DAT)" = 88 ] || fail "shop/INVNTORY.DAT is $(stat -c %s shop/INVNTORY.DAT) bytes, want 88"
run export shop/INVNTORY.DAT
grep -qF "\"'=HYPERLINK(\"\"x\"\")\",1234.50,0.5,1851.75,2" out.txt || fail "the formula row: $(cat out.txt)"
grep -qF "''90s,12.50,0.13,14.13,0" out.txt || fail "the apostrophe row: $(cat out.txt)"
cp out.txt shop.csv
run import shop.csv shop/AGAIN.DAT
[ "$rc" = 0 ] && [ -z "$err" ] || fail "import of the export exit $rc: $err"
cmp -s shop/INVNTORY.DAT shop/AGAIN.DAT || fail "the shop's inventory changed on its way through CSV"
# The suite's decimal comma decides a lone comma before three digits; without it, refused.
printf 'description,wholesale,markup,retail,category\r\nx,"1,234",,,\r\n' >comma.csv
run import comma.csv shop/COMMA.DAT
[ "$rc" = 0 ] || fail "1,234 with the suite's decimal comma exit $rc: $err"
[ "$(od -An -tx1 -j30 -N4 shop/COMMA.DAT | tr -d ' ')" = 7b000000 ] || fail "1,234 is not 1.23"
run import comma.csv COMMA.DAT
[ "$rc" = 1 ] && grep -qF 'could be 1234 or 1.234' <<<"$err" || fail "1,234 without ZMR.CNF: $rc $err"
rm comma.csv shop/COMMA.DAT
# A ZMR.CNF that is there but cannot be read: nothing is guessed, nothing written.
mkdir -p odd/zmr.cnf
printf 'description,wholesale,markup,retail,category\r\nx,1,,,\r\n' >odd.csv
run import odd.csv odd/INVNTORY.DAT
[ "$rc" = 5 ] || fail "an unreadable ZMR.CNF exit $rc: $err"
grep -qF "odd/zmr.cnf: IS NOT A REGULAR FILE: its currency and fraction symbols are needed" <<<"$err" ||
  fail "the unreadable ZMR.CNF is not named: $err"
[ ! -e odd/INVNTORY.DAT ] || fail "an import went ahead without the symbols"
rm -r odd odd.csv
# Many faults at once: every row named up to the limit, all of them counted.
{
  printf 'description,wholesale,markup,retail,category\r\n'
  for n in $(seq 1 60); do printf 'x,bad,,,\r\n'; done
  printf 'y,1,,\r\n'
} >many.csv
run import many.csv shop/INVNTORY.DAT
[ "$rc" = 1 ] || fail "many faults exit $rc"
[ "$(grep -c 'many.csv row' <<<"$err")" = 50 ] || fail "not 50 rows listed: $err"
grep -qF "shop/INVNTORY.DAT not written: 61 rows refused (the first 50 listed)" <<<"$err" || fail "no count: $err"
cmp -s shop/INVNTORY.DAT shop/AGAIN.DAT || fail "a refused import changed the shop's inventory"
rm -r shop semi.csv shop.csv many.csv

# --- A file ZMR_2 holds is not written: its save would put back what it read ------------
printf 'description,wholesale,markup,retail,category\r\nnew,2,,,\r\n' >new.csv
printf 'ZMR_2.EXE ON till\r\n' >.INVNTORY.DAT.LCK
exec 9<.INVNTORY.DAT.LCK
flock -n 9 || fail "could not lock the lock file"
run import new.csv INVNTORY.DAT
exec 9<&-
[ "$rc" = 1 ] || fail "import into a held file exit $rc"
grep -qF "INVNTORY.DAT: in use by ZMR_2.EXE ON till: not written" <<<"$err" || fail "holder not named: $err"
cmp -s before.dat INVNTORY.DAT || fail "an import changed INVNTORY.DAT while ZMR_2 held it"
run import new.csv INVNTORY.DAT  # let go: the import goes ahead and takes its lock away
[ "$rc" = 0 ] || fail "import after the holder let go exit $rc: $err"
[ ! -e .INVNTORY.DAT.LCK ] || fail "the lock file was left"
cp before.dat INVNTORY.DAT
rm new.csv

# --- Failures and their exit status -------------------------------------------------------
run export MISSING.DAT
[ "$rc" = 2 ] || fail "missing file exit $rc"
run import sheet.csv nowhere/INVNTORY.DAT
[ "$rc" = 3 ] || fail "missing folder exit $rc: $err"
mkfifo fifo.csv
run import fifo.csv X.DAT  # returns at once: a FIFO is no CSV
[ "$rc" = 5 ] || fail "FIFO exit $rc"
run frobnicate
[ "$rc" = 64 ] || fail "usage exit $rc"

echo "karvcsv: PASS"
