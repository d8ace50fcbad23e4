#!/usr/bin/env bash
# Configures and builds one of the build folders under build/ with its preset settings.
#   scripts/build.sh [dev|debug|asan|tsan|rtsan] [targets...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-dev}
shift || true

cmake --preset "$kind" -S "$here" >/dev/null
if (($#)); then
    cmake --build --preset "$kind" --target "$@"
else
    cmake --build --preset "$kind"
fi
