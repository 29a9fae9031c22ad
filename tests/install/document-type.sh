#!/bin/sh
# The document type in an installed prefix, as a desktop without its own MIME service finds it: xdg-mime
# names the type for a document by its name and for a plain one by its first bytes, and names the
# launcher as the program that opens it; a document's source is told by its name, though its first line
# is a header too. Nothing of the user's own desktop is consulted: every XDG folder is the prefix's or an empty one.
#   document-type.sh PREFIX
set -eu
prefix=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for tool in xdg-mime mimetype update-mime-database; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/config" "$home/documents"
xdg() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_DATA_DIRS="$prefix/share" \
        XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$home/config" xdg-mime "$@"
}
expect() {
    what=$1
    want=$2
    shift 2
    got=$(xdg "$@" 2>&1) || true
    if [ "$got" = "$want" ]; then echo "$what: $got"; else fail "$what: '$got', not '$want'"; fi
}

cp "$prefix/share/folianta/demo/text.dta" "$home/documents/text.dta"
printf '#START A page\r\nText.\r\n' >"$home/documents/notes"
printf '# A comment\nvalue = 1\n' >"$home/documents/settings"
printf '#START Kezd\305\221lap\nSz\303\266veg.\n' >"$home/documents/manual.fol"
expect "a document by its name" application/x-folianta query filetype "$home/documents/text.dta"
expect "a plain document without the name" application/x-folianta query filetype "$home/documents/notes"
expect "a file that begins with # alone" text/plain query filetype "$home/documents/settings"
expect "a source by its name" text/x-folianta-source query filetype "$home/documents/manual.fol"
expect "the program for the type" folianta.desktop query default application/x-folianta
exit $status
