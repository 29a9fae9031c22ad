#!/bin/sh
# The reader started without a display and outside a terminal says why it cannot open a window, names
# the other way (a terminal, as --terminal reads in) and exits with 1, at once, rather than running unseen
# on a driver that shows nothing.
#   no-display.sh READER
set -u
reader=$1
status=0
program=$reader
run() {
    name=$1
    want=$2
    shift 2
    errors=$(env -i PATH=/usr/bin:/bin "$@" timeout 10 "$program" 2>&1 >/dev/null)
    code=$?
    if [ "$code" -ne 1 ] || [ "$(printf '%s\n' "$errors" | wc -l)" -ne 1 ] || ! printf '%s' "$errors" | grep -q "^folianta: cannot open a window: $want; " ||
        ! printf '%s' "$errors" | grep -q "a terminal to read in (folianta --terminal)$"; then
        echo "FAIL: $name: exit $code, stderr: $errors" >&2
        status=1
    else
        echo "$name: $errors"
    fi
}
run "no DISPLAY, no WAYLAND_DISPLAY" "no display (DISPLAY and WAYLAND_DISPLAY are unset)"
run "a display that does not exist" "the display :1999 (DISPLAY) cannot be opened" DISPLAY=:1999
run "no X11 display, nor a Wayland one" \
    "neither the display :1999 (DISPLAY) nor the Wayland display folianta-none (WAYLAND_DISPLAY) can be opened" \
    DISPLAY=:1999 WAYLAND_DISPLAY=folianta-none XDG_RUNTIME_DIR=/tmp
# A program without its window module, as a copy of it alone is.
alone=$(mktemp -d)
trap 'rm -rf "$alone"' EXIT
cp "$reader" "$alone/folianta"
program=$alone/folianta
run "no window module" "the window's module cannot be loaded: $alone/../lib/.*folianta/folianta-sdl.so is missing" \
    DISPLAY=:1999
exit $status
