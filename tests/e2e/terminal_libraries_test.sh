#!/usr/bin/env bash
# The terminal programs load no graphics stack: ldd lists only what a program of the
# terminal needs (the C and C++ run-time, zlib, ALSA, the sanitizers' run-time in a
# sanitized build), and their "pdf:" ports start the build's karvpdf by its absolute
# path. An install gives the installed programs the installed karvpdf.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_setup libraries
: "${KARV_BUILD:?KARV_BUILD must name the build folder}"

renderer_of() {
  objcopy -O binary --only-section=.karv_pdf_renderer "$1" "$priv/section" ||
    fail "$1 holds no renderer path"
  tr -d '\0' <"$priv/section"
}

allowed='^(linux-vdso\.so\.1|/lib64/ld-linux-x86-64\.so\.2|lib(c|m|stdc\+\+|gcc_s|z|asound|asan|ubsan)\.so\.[0-9]+)$'
for program in CNFZMR20.EXE ZMR_2.EXE ZMR.EXE; do
  libs=$(ldd "$KARV_SUITE/$program" | awk '{print $1}')
  [ -n "$libs" ] || fail "ldd listed nothing for $program"
  others=$(grep -vE "$allowed" <<<"$libs" || true)
  [ -z "$others" ] || fail "$program loads $(tr '\n' ' ' <<<"$others")"
  for graphics in cairo fontconfig X11 xcb freetype pixman png; do
    ! grep -qi "$graphics" <<<"$libs" || fail "$program loads $graphics"
  done
  renderer=$(renderer_of "$KARV_SUITE/$program")
  [ "$renderer" = "$KARV_BUILD/tools/karvpdf" ] || fail "$program starts '$renderer'"
done
[ -x "$KARV_BUILD/tools/karvpdf" ] || fail "the build has no karvpdf to start"

prefix="$priv/prefix"
DESTDIR="$priv/stage" cmake --install "$KARV_BUILD" --prefix "$prefix" >"$priv/install.log"
for program in CNFZMR20.EXE ZMR_2.EXE zmr-standin; do
  renderer=$(renderer_of "$priv/stage$prefix/libexec/karv/$program")
  [ "$renderer" = "$prefix/bin/karvpdf" ] || fail "installed $program starts '$renderer'"
done
# The build's own programs are left as they were.
[ "$(renderer_of "$KARV_SUITE/CNFZMR20.EXE")" = "$KARV_BUILD/tools/karvpdf" ] ||
  fail "the install changed the build's program"

echo "terminal libraries e2e: ok"
