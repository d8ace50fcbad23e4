#!/usr/bin/env bash
# Builds the Debian package from the release build: build/dev/package/orvane_<version>_<arch>.deb,
# its dependencies worked out from the binaries. Install it with
#   sudo apt install ./build/dev/package/orvane_<version>_<arch>.deb
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$here/scripts/setup.sh"
"$here/scripts/build.sh" dev orvane_installables
cpack --config "$here/build/dev/CPackConfig.cmake"
ls "$here"/build/dev/package/orvane_*.deb
