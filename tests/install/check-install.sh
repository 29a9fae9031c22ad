#!/bin/sh
# Checks what "cmake --install" put under a prefix: every file in its place, a desktop entry and AppStream
# metadata that their validators pass, manual pages without warnings, and a launcher that opens the
# installed demo or the file it is given.
#   check-install.sh PREFIX
set -eu
prefix=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

for file in bin/folianta bin/folianta-tool \
            share/man/man1/folianta.1.gz share/man/man1/folianta-tool.1.gz share/man/man5/folianta.5.gz \
            share/applications/folianta.desktop share/metainfo/io.github.folianta.folianta.metainfo.xml \
            share/folianta/demo/text.dta share/folianta/demo/text.idx share/mime/packages/folianta.xml \
            share/doc/folianta/copyright share/doc/folianta/changelog.gz share/lintian/overrides/folianta \
            share/folianta/nvim/ftdetect/folianta.vim share/folianta/nvim/plugin/folianta.lua \
            share/folianta/emacs/folianta.el; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
# The window's module, where the reader finds it from its own folder.
module=$(find "$prefix/lib" -path '*/folianta/folianta-sdl.so' 2>/dev/null)
[ -n "$module" ] || fail "missing the window module lib/.../folianta/folianta-sdl.so"
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/folianta.png
    [ -f "$icon" ] || { fail "missing icon of $size pixels"; continue; }
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a $size x $size PNG"
done

desktop=$prefix/share/applications/folianta.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
grep -qx "Path=$prefix/share/folianta/demo" "$desktop" || fail "the launcher does not start in the installed demo"
grep -qx "Exec=folianta %f" "$desktop" || fail "the launcher does not run folianta on the file it is given"
grep -qx "MimeType=application/x-folianta;" "$desktop" || fail "the launcher does not name the document type"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.github.folianta.folianta.metainfo.xml" ||
    fail "appstreamcli validate"

for page in man1/folianta.1 man1/folianta-tool.1 man5/folianta.5; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
    warnings=$(zcat "$prefix/share/man/$page.gz" | LC_ALL=C.UTF-8 groff -ww -k -t -man -Tutf8 -z 2>&1)
    [ -z "$warnings" ] || fail "groff -ww $page: $warnings"
done
exit $status
