#!/usr/bin/env bash
# Quick start, part two: install what is missing, build everything, and run every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

"$here/scripts/setup.sh"

echo "== build and test (release)"
"$here/scripts/build.sh" dev
ctest --preset dev
