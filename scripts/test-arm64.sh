#!/usr/bin/env bash
# Builds Marrowbeat for 64-bit ARM (the processor of phones and tablets) on this x86-64
# machine and runs the whole test suite under qemu-aarch64, headless.
#
# The arm64 libraries are unpacked into a folder of their own (build/arm64-sysroot) instead of
# being installed beside the host's: some of them (simdjson's) cannot be installed for two
# processors at once, and installing them would remove the host's. WebKitGTK has no arm64
# package here, so this build leaves the web view out (the game then shows no ad pages and
# says so in its log).
#
#   bash scripts/test-arm64.sh            install, build and test (MB_ARM64_JOBS sets -j)
#   MB_ARM64_TESTS=REGEX bash scripts/test-arm64.sh    only the tests that match
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sysroot=$root/build/arm64-sysroot
debs=$root/build/arm64-debs
jobs=${MB_ARM64_JOBS:-$(nproc)}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# --- the host: its own build (for the built-in content), the cross compiler and qemu --------
bash scripts/install-deps.sh
host_tools=(crossbuild-essential-arm64 qemu-user-static)
missing=()
for p in "${host_tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "test-arm64: adding the arm64 package architecture (packages are only downloaded)"
    $SUDO dpkg --add-architecture arm64
    $SUDO apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "test-arm64: installing ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# --- the arm64 libraries, unpacked ---------------------------------------------------------
# Every library the game, its tests and the video module link, with what they depend on.
arm64_packages=(
    libc6-dev libstdc++-12-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
    libpng-dev libjpeg-dev
    libvorbis-dev libogg-dev
    libsimdjson-dev libpugixml-dev
    libcurl4-openssl-dev
    libimgui-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    librubberband-dev
    zlib1g-dev
    libgtest-dev libgmock-dev
    libx11-dev libxtst-dev
)
# Headers and fonts that come in packages for every processor (the emulated game finds its
# fonts in the folder).
all_packages=(rapidjson-dev googletest x11proto-dev x11proto-core-dev x11proto-render-dev
    x11proto-scrnsaver-dev x11proto-video-dev x11proto-xf86vidmode-dev xtrans-dev
    fonts-dejavu-core fonts-wqy-microhei)
stamp=$sysroot/.unpacked
wanted="${arm64_packages[*]} ${all_packages[*]}"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
    echo "test-arm64: downloading and unpacking the arm64 libraries into $sysroot"
    rm -rf "$sysroot" "$debs"
    mkdir -p "$sysroot" "$debs"
    names=()
    for p in "${arm64_packages[@]}"; do names+=("$p:arm64"); done
    # The whole dependency closure; names without :arm64 are the host's own tools and
    # packages for every processor, which the build does not need.
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances --no-pre-depends "${names[@]}" |
        grep -v '^ ' | grep -v '^<' | grep ':arm64$' | sort -u >"$debs/list.txt"
    printf '%s\n' "${all_packages[@]}" >>"$debs/list.txt"
    (cd "$debs" && apt-get download $(cat list.txt) >download.log 2>&1) || {
        cat "$debs/download.log"
        exit 1
    }
    for d in "$debs"/*.deb; do dpkg -x "$d" "$sysroot"; done
    # Links that point at an absolute path would leave the folder: point them inside it.
    find "$sysroot" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
    done
    echo "$wanted" >"$stamp"
fi

# --- the built-in content, made by the host build ----------------------------------------
if [ ! -f build/debug/assets/weeks.json ]; then
    cmake --preset debug >/dev/null
    cmake --build --preset debug -j "$jobs" --target content
fi

# --- build and test -------------------------------------------------------------------------
cmake -B build/arm64 -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
    -DMB_ARM64_SYSROOT="$sysroot" -DMB_WEB_VIEW=OFF -DMB_BUILD_BENCH=OFF \
    -DMB_PREBUILT_ASSETS="$root/build/debug/assets" >/dev/null
cmake --build build/arm64 -j "$jobs"
echo "== arm64 tests (under qemu-aarch64)"
ctest --test-dir build/arm64 -j "$jobs" --output-on-failure --timeout 1200 \
    ${MB_ARM64_TESTS:+-R "$MB_ARM64_TESTS"}

# --- the same play on both processors --------------------------------------------------------
# A bot play of a song must be judged alike, line by line (the data folders' names aside).
if [ -z "${MB_ARM64_TESTS:-}" ]; then
    echo "== a bot play on x86-64 and on arm64"
    cmake --build --preset debug -j "$jobs" --target marrowbeat
    play=$(mktemp -d)
    trap 'rm -rf "$play"' EXIT
    for arch in host arm64; do
        exe=build/debug/bin/marrowbeat
        [ "$arch" = arm64 ] && exe=build/arm64/bin/marrowbeat-emulated
        "$exe" --headless --frames 6000 --play Tutorame --bot --data-dir "$play/data" \
            --judgement-log "$play/$arch.log" >/dev/null
        rm -rf "$play/data"
        sed -i "s|$play/data|DATA|g" "$play/$arch.log"
    done
    if ! diff -u "$play/host.log" "$play/arm64.log"; then
        echo "test-arm64: the arm64 play was judged differently"
        exit 1
    fi
    echo "test-arm64: $(wc -l <"$play/arm64.log") judgement lines alike on both processors"
fi
