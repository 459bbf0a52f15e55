#!/bin/sh
# A region copied in one running instance pastes in another, another X client reads the block
# under the target CF_CELLS, and once the copying instance has ended a paste finds nothing.
# Usage: clipboard_between_instances.sh PEER (run under an X server, e.g. by xvfb-run -a)
set -eu
peer=$1
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
copier=
cleanup() {
    if [ -n "$copier" ]; then kill "$copier" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$peer" copy "$work/copied" &
copier=$!
tries=0
until [ -e "$work/copied" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$copier" 2>/dev/null; then
        echo "the copying instance did not put its region on the clipboard" >&2
        exit 1
    fi
    sleep 0.05
done

"$peer" paste
"$peer" raw

kill "$copier"
wait "$copier" 2>/dev/null || true
copier=
"$peer" nothing
echo "region exchanged between two instances"
