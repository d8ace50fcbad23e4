#!/usr/bin/env bash
# Installs everything Orvane needs on a fresh Debian 12 machine: the toolchain, Debian's JUCE (and
# GNU patch, which applies our fixes to it: cmake/FrameworkPatches.cmake), the system codecs JUCE
# links against, the test and benchmark libraries (libsoxr and sox give the eight-times true-peak
# reference), the sanitizer and fuzzing runtimes, Xvfb for windowed tests
# (with xwd and netpbm for their screenshots), the packaging tools and their checkers
# (dpkg-shlibdeps, rsvg-convert for the icon, lv2_validate with sordi, desktop-file-validate,
# groff), Ardour 7 for the host tests, ffmpeg and GNU time for the side-by-side speed script in
# bench/ (ffmpeg also encodes and decodes for orvane-render's delivery tests), libsoxr, libavcodec
# and libswresample for orvane-render's sample-rate conversion and codec check, and the npm packages
# that carry our typefaces.
# Safe to run again: it installs only what is missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    build-essential cmake ninja-build ccache pkg-config git patch
    juce-modules-source juce-modules-source-data lv2-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libgl-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    libflac-dev libvorbis-dev libogg-dev libcurl4-gnutls-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev libebur128-dev libsoxr-dev sox
    libavcodec-dev libavutil-dev libswresample-dev
    clang-14 libclang-rt-14-dev clang-format-14 clang-22 libclang-rt-22-dev
    xvfb xauth x11-utils xdotool x11-apps netpbm
    python3 python3-fonttools python3-brotli
    dpkg-dev file binutils librsvg2-bin groff-base sordi desktop-file-utils ardour
    ffmpeg time
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The machine may carry NodeSource's nodejs, which bundles npm and conflicts with Debian's npm.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The typefaces come from the @fontsource packages; package-lock.json pins them. A copy of the lock
# file that was installed sits in node_modules, so a changed pin installs again.
fonts="$here/assets/fonts"
if [ -f "$fonts/package.json" ] && ! cmp -s "$fonts/package-lock.json" "$fonts/node_modules/.installed-lock.json"; then
    (cd "$fonts" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock.json)
fi
