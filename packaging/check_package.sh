#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and reads it back with
# dpkg-deb: its version and dependencies, the programs, karv and the tools, a manual
# page for each of them, and the tools' bash completion.
set -euo pipefail
build=${1:?usage: check_package.sh BUILD_FOLDER}
out=$(mktemp -d "${TMPDIR:-/tmp}/karv-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  fail "cpack did not build the package"
}
deb=$(find "$out" -maxdepth 1 -name 'karv_*.deb')
[ -n "$deb" ] || fail "no karv_*.deb in $out"
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')

# The version comes from the project's one place, and every tool says the same.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
for field in "Package: karv" "Version: $version-1" "Section: misc" "Suggests: cups-client"; do
  grep -qF " $field" <<<"$info" || fail "control lacks '$field'"
done
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
grep -qF " Recommends: libasound2" <<<"$info" || fail "control does not recommend libasound2"
for dep in libc6 libstdc++6 zlib1g fonts-dejavu-core; do
  grep -qxF "$dep" <<<"$names" || fail "Depends '$depends' lacks $dep"
done

programs=(./usr/bin/karv ./usr/bin/karvlzw ./usr/bin/karvcsv ./usr/bin/karvpdf
          ./usr/libexec/karv/CNFZMR20.EXE
          ./usr/libexec/karv/ZMR_2.EXE ./usr/libexec/karv/zmr-standin)
for p in "${programs[@]}"; do
  grep -qxF "$p" <<<"$contents" || fail "the package lacks $p"
done
# Every program in the package has its manual page.
while read -r p; do
  page=$(basename "$p" | tr 'A-Z' 'a-z')
  page=${page%.exe}
  grep -qxF "./usr/share/man/man1/$page.1.gz" <<<"$contents" || fail "no manual page for $p"
done < <(grep -E '^\./usr/(bin|libexec/karv)/[^/]+$' <<<"$contents")
grep -qxF ./usr/share/man/man5/karv.conf.5.gz <<<"$contents" || fail "no karv.conf(5)"
grep -qxF ./usr/share/man/man7/karv.7.gz <<<"$contents" || fail "no karv(7)"
for tool in karv karvlzw karvcsv karvpdf; do
  grep -qxF "./usr/share/bash-completion/completions/$tool" <<<"$contents" ||
    fail "no bash completion for $tool"
done

# The packaged programs start the packaged karvpdf for their pdf: ports, not the build's.
dpkg-deb -x "$deb" "$out/root"
for p in CNFZMR20.EXE ZMR_2.EXE zmr-standin; do
  objcopy -O binary --only-section=.karv_pdf_renderer "$out/root/usr/libexec/karv/$p" \
    "$out/renderer" || fail "$p holds no renderer path"
  renderer=$(tr -d '\0' <"$out/renderer")
  [ "$renderer" = /usr/bin/karvpdf ] || fail "$p starts '$renderer', not /usr/bin/karvpdf"
done

echo "package: PASS ($(basename "$deb"), Depends: $depends)"
