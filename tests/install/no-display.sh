#!/bin/sh
# The reader started without a display says why it cannot open a window and exits with 1, at once,
# rather than running unseen on a driver that shows nothing.
#   no-display.sh READER
set -u
reader=$1
status=0
run() {
    name=$1
    shift
    errors=$(env -i PATH=/usr/bin:/bin "$@" timeout 10 "$reader" 2>&1 >/dev/null)
    code=$?
    if [ "$code" -ne 1 ] || ! printf '%s' "$errors" | grep -q "^folianta: cannot open a window: "; then
        echo "FAIL: $name: exit $code, stderr: $errors" >&2
        status=1
    else
        echo "$name: $errors"
    fi
}
run "no DISPLAY, no WAYLAND_DISPLAY"
run "a display that does not exist" DISPLAY=:1999
exit $status
