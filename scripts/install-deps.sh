#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Marrowbeat needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
    libpng-dev libjpeg-dev
    libvorbis-dev libogg-dev
    libsimdjson-dev rapidjson-dev libpugixml-dev
    libcurl4-openssl-dev
    libimgui-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    librubberband-dev
    libcairo2-dev
    libwebkit2gtk-4.1-dev xvfb x11-apps
    libx11-dev libxtst-dev
    pulseaudio pulseaudio-utils libpulse-dev xdotool
    zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-format libclang-rt-14-dev
    fonts-dejavu-core fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
