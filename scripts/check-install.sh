#!/usr/bin/env bash
# Installs a build into a temporary prefix and runs what was installed: the game headless to
# the menu (from a folder outside the source tree, so it must find its installed content)
# and mbtool on an installed chart. Usage: scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/marrowbeat bin/mbtool share/marrowbeat/weeks.json \
         share/applications/marrowbeat.desktop \
         share/metainfo/io.marrowbeat.Marrowbeat.metainfo.xml \
         share/icons/hicolor/48x48/apps/marrowbeat.png \
         share/icons/hicolor/256x256/apps/marrowbeat.png \
         share/man/man1/marrowbeat.1 share/man/man1/mbtool.1 \
         share/doc/marrowbeat/README.md; do
    if [ ! -e "$prefix/$f" ]; then
        echo "install check: $f was not installed" >&2
        exit 1
    fi
done
(cd / && "$prefix/bin/marrowbeat" --headless --frames 600 --until-scene 0 \
    --data-dir "$prefix/data" 2>"$prefix/game.log") || {
    echo "install check: the installed game did not reach the menu" >&2
    tail -20 "$prefix/game.log" >&2
    exit 1
}
# The modules the game loads when it needs them, found from the installed game's folder: a
# story week starts with its cutscene, which needs the video module.
for module in marrowbeat-webkit.so marrowbeat-video.so; do
    if [ -z "$(find "$prefix" -name "$module" -path '*/marrowbeat/*')" ]; then
        echo "install check: $module was not installed under lib/marrowbeat/" >&2
        exit 1
    fi
done
(cd / && "$prefix/bin/marrowbeat" --headless --frames 120 --story 0 \
    --data-dir "$prefix/data" 2>"$prefix/story.log" >&2) || true
if grep -q "videos cannot be played" "$prefix/story.log"; then
    echo "install check: the installed game did not find its video module" >&2
    grep "videos cannot be played" "$prefix/story.log" >&2
    exit 1
fi
out=$("$prefix/bin/mbtool" chart-check "$prefix/share/marrowbeat/songs/Tutorame/normal.json")
case "$out" in
    '{"sections":'*) ;;
    *) echo "install check: mbtool chart-check printed: $out" >&2; exit 1 ;;
esac
"$prefix/bin/marrowbeat" --version >/dev/null
"$prefix/bin/mbtool" --version >/dev/null
echo "install check: the installed game reached the menu; mbtool read an installed chart"
