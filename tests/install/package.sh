#!/bin/sh
# Builds the Debian package with CPack and checks it with lintian: no error, and the warnings printed.
#   package.sh BUILD_DIR OUTPUT_DIR
set -eu
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --info "$deb" | grep -q "^ Depends: .*libsdl2" || { echo "FAIL: no library dependencies found" >&2; exit 1; }
dpkg-deb --contents "$deb" | grep -q " ./usr/lib/.*/folianta/folianta-sdl.so$" ||
    { echo "FAIL: the package has no window module" >&2; exit 1; }
# lintian's own status too: a lintian that is missing or does not finish reports no error to find.
status=0
lintian --no-tag-display-limit "$deb" >"$out/lintian.log" 2>&1 || status=$?
cat "$out/lintian.log"
if [ "$status" -ne 0 ] || grep -q "^E: " "$out/lintian.log"; then
    echo "FAIL: lintian exits with $status or reports errors" >&2
    exit 1
fi
