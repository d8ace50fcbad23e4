#!/usr/bin/env bash
# Installs Orvane for the current user, without root: the plug-ins into ~/.vst3 and ~/.lv2 (where
# hosts look for a user's plug-ins), the standalone app `orvane` and `orvane-render` into
# ~/.local/bin, and the desktop entry, icon, manual pages and licences under ~/.local/share.
#
#   scripts/install-user.sh                      install what is missing, build, and install
#   scripts/install-user.sh --prebuilt [FOLDER]  install an existing build as it is
#                                                (default build/dev)
#   scripts/install-user.sh --remove             remove what this script installs
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-build}
build_folder=${2:-$here/build/dev}

bin="$HOME/.local/bin"
data="${XDG_DATA_HOME:-$HOME/.local/share}"

remove() {
    rm -rf "$HOME/.vst3/Orvane.vst3" "$HOME/.lv2/Orvane.lv2" "$data/doc/orvane"
    rm -f "$bin/orvane" "$bin/orvane-render" "$data/applications/orvane.desktop" \
          "$data/man/man1/orvane.1.gz" "$data/man/man1/orvane-render.1.gz"
    rm -f "$data"/icons/hicolor/*/apps/orvane.png "$data/icons/hicolor/scalable/apps/orvane.svg"
}

case "$mode" in
    --remove)
        remove
        echo "Removed Orvane from $HOME"
        exit 0 ;;
    --prebuilt) ;;
    build)
        "$here/scripts/setup.sh"
        "$here/scripts/build.sh" dev orvane_installables ;;
    *)
        echo "usage: $0 [--prebuilt [FOLDER] | --remove]" >&2
        exit 2 ;;
esac

# The same install rules as the package, into a staging folder, then moved to the user's folders.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build_folder" --prefix "$stage" --strip >/dev/null

remove
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$bin" "$data"
cp -r "$stage/lib/vst3/Orvane.vst3" "$HOME/.vst3/"
cp -r "$stage/lib/lv2/Orvane.lv2" "$HOME/.lv2/"
cp "$stage/bin/orvane" "$stage/bin/orvane-render" "$bin/"
cp -r "$stage/share/." "$data/"
# ~/.local/bin may not be on the desktop's search path: the entry names the program in full.
sed -i "s|^Exec=orvane\$|Exec=$bin/orvane|" "$data/applications/orvane.desktop"

echo "Installed Orvane for ${USER:-$(id -un)}:"
echo "  VST3        $HOME/.vst3/Orvane.vst3"
echo "  LV2         $HOME/.lv2/Orvane.lv2"
echo "  programs    $bin/orvane, $bin/orvane-render"
echo "  desktop     $data/applications/orvane.desktop"
