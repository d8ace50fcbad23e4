#!/usr/bin/env bash
# Quick start, part one: install what is missing, build, and start the standalone Orvane app.
# Without a display (a headless machine) the app runs on a virtual one.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$here/scripts/setup.sh"
"$here/scripts/build.sh" dev Orvane_Standalone Orvane_VST3 Orvane_LV2 orvane-render

app="$here/build/dev/Orvane_artefacts/Release/Standalone/Orvane"
echo "Starting $app"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$app" "$@"
else
    echo "(no display: running on a virtual X display; stop it with Ctrl+C)"
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$@"
fi
