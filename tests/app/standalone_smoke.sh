#!/usr/bin/env bash
# Starts the standalone app on a private virtual display with a private settings folder, waits for
# its window, checks that it is at least the editor's design size (1040 x 490) and stays up, saves
# a screenshot of it, then quits it the way a terminal would (SIGINT) and expects a clean exit.
#   standalone_smoke.sh APP [SCREENSHOT.png]
set -euo pipefail
app=$1
screenshot=${2:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# The update checker keeps its files under the private home and asks an address nothing answers.
HOME="$home" HALVEX_UPDATE_FEED="http://127.0.0.1:9/updates.json" \
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    set -u
    "$0" >"$1/app.log" 2>&1 &
    pid=$!
    if ! window=$(timeout 30 xdotool search --sync --name "^Orvane$" | head -n 1); then
        echo "no window titled Orvane appeared"; cat "$1/app.log"; kill -9 $pid; exit 1
    fi
    echo "window $window: $(xdotool getwindowname "$window"), $(xdotool getwindowgeometry "$window" | tail -n 1)"
    sleep 3
    if ! kill -0 $pid 2>/dev/null; then echo "the app exited on its own"; cat "$1/app.log"; exit 1; fi

    # The window holds the whole faceplate: never smaller than the editor at magnification 1.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    if [ "$WIDTH" -lt 1040 ] || [ "$HEIGHT" -lt 490 ]; then
        echo "the window is ${WIDTH} x ${HEIGHT}, smaller than the editor (1040 x 490)"; kill -9 $pid; exit 1
    fi

    if [ -n "$2" ]; then
        if xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$2.part" 2>/dev/null; then
            mv "$2.part" "$2"; echo "screenshot $2"
        else
            rm -f "$2.part"; echo "could not take a screenshot"; kill -9 $pid; exit 1
        fi
    fi

    kill -INT $pid
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then echo "the app did not quit"; kill -9 $pid; exit 1; fi
    wait $pid; status=$?
    echo "exit status $status"
    exit $status
' "$app" "$home" "$screenshot"
