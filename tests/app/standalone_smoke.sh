#!/usr/bin/env bash
# Starts the standalone app on a private virtual display with a private settings folder, waits for
# its window, checks that it stays up, then quits it the way a terminal would (SIGINT) and expects
# a clean exit.
set -euo pipefail
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    set -u
    "$0" >"$1/app.log" 2>&1 &
    pid=$!
    if ! window=$(timeout 30 xdotool search --sync --name "^Orvane$" | head -n 1); then
        echo "no window titled Orvane appeared"; cat "$1/app.log"; kill -9 $pid; exit 1
    fi
    echo "window $window: $(xdotool getwindowname "$window"), $(xdotool getwindowgeometry "$window" | tail -n 1)"
    sleep 3
    if ! kill -0 $pid 2>/dev/null; then echo "the app exited on its own"; cat "$1/app.log"; exit 1; fi
    kill -INT $pid
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then echo "the app did not quit"; kill -9 $pid; exit 1; fi
    wait $pid; status=$?
    echo "exit status $status"
    exit $status
' "$app" "$home"
