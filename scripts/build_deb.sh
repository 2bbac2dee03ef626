#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package as Debian builds one, apart from the builds for
# development and testing: in BUILD_DIR (default build/package-build), with
# no build type of CMake's own and the compiler and linker flags of
# dpkg-buildflags (optimisation and hardening: stack protector,
# _FORTIFY_SOURCE, relro), then the .deb with CPack, which strips the programs,
# into BUILD_DIR/deb. The first run builds everything; later runs rebuild only
# what changed. Further arguments go to cmake, such as the addresses to name:
#   scripts/build_deb.sh build/package-build -DROZ_MAINTAINER="Jan Novák <jan@example.org>"
# CMAKE and CPACK name other cmake and cpack programs (the tests pass theirs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/package-build}
[ $# -gt 0 ] && shift
cmake=${CMAKE:-cmake} cpack=${CPACK:-cpack}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-buildflags >/dev/null || fail "dpkg-buildflags is missing (package dpkg-dev)"

# CMake has no CPPFLAGS: the preprocessor flags go with the compiler's, as
# Debian's own CMake builds pass them.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
generator=()
if [ ! -e "$build/CMakeCache.txt" ] && [[ " $* " != *" -G"* ]] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
mkdir -p "$build"
"$cmake" -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DROZ_BUILD_TESTS=OFF -DROZ_BUILD_BENCHMARKS=OFF "$@" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    fail "configuring the package build failed"
}
"$cmake" --build "$build" >"$build/build.log" 2>&1 || {
    cat "$build/build.log" >&2
    fail "the package build failed"
}
rm -rf "$build/deb"
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$build/deb" >"$build/cpack.log" 2>&1 || {
    cat "$build/cpack.log" >&2
    fail "cpack -G DEB failed"
}
ls "$build"/deb/*.deb
