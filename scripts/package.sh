#!/usr/bin/env bash
# Builds the Debian package build-package/karv_VERSION_ARCH.deb with Debian's build
# flags (hardening included); install it with: sudo apt install ./build-package/karv_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with CXXFLAGS.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DKARV_BENCH=OFF \
  -DKARV_SUITE_DIR="$PWD/build-package/suite" >/dev/null
cmake --build build-package -j"${JOBS:-$(nproc)}"
cd build-package
cpack -G DEB
