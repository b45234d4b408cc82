#!/usr/bin/env bash
# Checks the layer rules of docs/architecture.md over the source tree:
#  - only src/engine/platform/ (and the platform layer's own tests in tests/platform/)
#    include SDL, SDL_image, SDL_ttf, libcurl, libvorbis/libogg, FFmpeg, Rubber Band, WebKit or GTK headers;
#  - Dear ImGui is included only there and in src/engine/ui/Gui.h;
#  - src/engine/platform/ includes nothing of ours outside src/engine/platform/;
#  - src/engine/ includes only the engine and src/formats/, never game code;
#  - inside the engine an include goes to the same folder or one on a lower floor (the
#    floors table of docs/architecture.md, kept in engine_floor below);
#  - src/formats/ includes only itself, src/chart/ only itself and src/formats/;
#  - the game's folders stand on floors too (game_floor below, the game floors table of
#    docs/architecture.md): a game folder includes the engine, chart/, formats/, its own
#    folder and folders on its floor or lower, never one above it nor the programs
#    (src/app/, src/mbtool/), and every folder under src/ stands somewhere.
# tools/content/ is the build-time content generator, a program of its own beside the game:
# it encodes the built-in music with libvorbis directly and is left out of the first rule.
# Usage: scripts/check-boundaries.sh [ROOT]   (ROOT defaults to the repository)
# Prints every broken rule as FILE:LINE: reason, and exits 1 if there was any.
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
if [ ! -d "$root/src" ]; then
    echo "check-boundaries: no src/ folder under $root" >&2
    exit 2
fi
cd "$root"

failures=0
fail() {
    echo "$1: $2"
    failures=$((failures + 1))
}

# The include lines of a file as "LINE:TARGET" (target without its quotes or brackets).
includes() {
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$1" |
        sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1:\2/' || true
}

system_header='^(SDL[^/]*\.h|png\.h|jpeglib\.h|SDL2/|curl/|vorbis/|ogg/|libavformat/|libavcodec/|libavutil/|libswscale/|libswresample/|libavdevice/|rubberband/|libavfilter/|webkit2?/|WebKit/|JavaScriptCore/|gtk/|gdk/|gtk-[0-9]|glib\.h|glib/|gio/|pulse/)'
imgui_header='^(imgui[^/]*\.h|imgui/|imstb_)'

# The engine's floors, bottom to top, as docs/architecture.md lists them.
declare -A engine_floor=(
    [platform]=1 [core]=2 [log]=3 [time]=4 [store]=5 [scene]=6 [routine]=6 [frame]=7
    [input]=8 [audio]=9 [net]=10 [render]=11 [ui]=12 [anim]=13 [video]=14 [web]=14 [app]=15
)

# The game's floors, bottom to top, as docs/architecture.md lists them.
declare -A game_floor=(
    [core]=1 [widgets]=1 [characters]=2 [stages]=3 [ads]=4 [gameplay]=5 [hud]=5
    [replay]=6 [practice]=6 [menus]=7 [mods]=7 [dialogue]=7 [editors]=8 [scenes]=9
)
# The layers beside and under the game, and the programs on top of everything.
declare -A not_game=([engine]=1 [formats]=1 [chart]=1 [app]=1 [mbtool]=1)

for d in src/*/; do
    d="${d%/}"
    d="${d#src/}"
    if [ -z "${not_game[$d]:-}" ] && [ -z "${game_floor[$d]:-}" ]; then
        fail "src/$d" "src/$d/ stands on no floor: add it to the game floors of docs/architecture.md and this check"
    fi
done

sources=()
for dir in src tests bench fuzz tools; do
    if [ -d "$dir" ]; then
        while IFS= read -r -d '' f; do sources+=("$f"); done < <(
            find "$dir" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \) -print0 | sort -z)
    fi
done

for f in "${sources[@]}"; do
    in_platform=0
    case "$f" in src/engine/platform/* | tests/platform/*) in_platform=1 ;; esac
    while IFS=: read -r line target; do
        [ -n "$target" ] || continue
        if [ $in_platform -eq 0 ] && [[ "$target" =~ $system_header ]]; then
            case "$f" in
            tools/content/*) ;;
            *) fail "$f:$line" "<$target> is a system library header: only src/engine/platform/ includes those" ;;
            esac
        fi
        if [ $in_platform -eq 0 ] && [ "$f" != src/engine/ui/Gui.h ] && [[ "$target" =~ $imgui_header ]]; then
            fail "$f:$line" "<$target>: Dear ImGui is included through engine/ui/Gui.h only"
        fi
        top="${target%%/*}"
        [ "$top" != "$target" ] || top=""
        case "$f" in
        src/engine/platform/*)
            if [ -n "$top" ] && [ -d "src/$top" ] && [[ "$target" != engine/platform/* ]]; then
                fail "$f:$line" "\"$target\": the platform layer includes nothing of ours outside src/engine/platform/"
            fi
            ;;
        src/engine/*)
            if [ -n "$top" ] && [ -d "src/$top" ] && [ "$top" != engine ] && [ "$top" != formats ]; then
                fail "$f:$line" "\"$target\": the engine never includes game code (only engine/ and formats/)"
            fi
            if [ "$top" = engine ]; then
                from="${f#src/engine/}"
                from="${from%%/*}"
                to="${target#engine/}"
                to="${to%%/*}"
                if [ -z "${engine_floor[$from]:-}" ]; then
                    fail "$f:$line" "src/engine/$from/ stands on no floor: add it to the floors of docs/architecture.md and this check"
                elif [ "$to" != "$from" ] && [ -z "${engine_floor[$to]:-}" ]; then
                    fail "$f:$line" "\"$target\": engine/$to/ stands on no floor (docs/architecture.md)"
                elif [ "$to" != "$from" ] && [ "${engine_floor[$to]}" -gt "${engine_floor[$from]}" ]; then
                    fail "$f:$line" "\"$target\": engine/$from/ (floor ${engine_floor[$from]}) includes engine/$to/ (floor ${engine_floor[$to]}) above it"
                fi
            fi
            ;;
        src/app/* | src/mbtool/*) ;;
        src/formats/*)
            if [ -n "$top" ] && [ -d "src/$top" ] && [ "$top" != formats ]; then
                fail "$f:$line" "\"$target\": src/formats/ includes only itself"
            fi
            ;;
        src/chart/*)
            if [ -n "$top" ] && [ -d "src/$top" ] && [ "$top" != chart ] && [ "$top" != formats ]; then
                fail "$f:$line" "\"$target\": src/chart/ includes only itself and src/formats/"
            fi
            ;;
        src/*/*)
            from="${f#src/}"
            from="${from%%/*}"
            if [ -n "$top" ] && [ -d "src/$top" ] && [ "$top" != "$from" ] && [ -n "${game_floor[$from]:-}" ]; then
                if [ "$top" = app ] || [ "$top" = mbtool ]; then
                    fail "$f:$line" "\"$target\": game code never includes the programs (src/app/, src/mbtool/)"
                elif [ -n "${not_game[$top]:-}" ]; then
                    :
                elif [ -z "${game_floor[$top]:-}" ]; then
                    fail "$f:$line" "\"$target\": $top/ stands on no floor (docs/architecture.md)"
                elif [ "${game_floor[$top]}" -gt "${game_floor[$from]}" ]; then
                    fail "$f:$line" "\"$target\": $from/ (game floor ${game_floor[$from]}) includes $top/ (game floor ${game_floor[$top]}) above it"
                fi
            fi
            ;;
        esac
    done < <(includes "$f")
done

if [ $failures -ne 0 ]; then
    echo "check-boundaries: $failures include(s) break the layer rules (see docs/architecture.md)"
    exit 1
fi
echo "check-boundaries: ${#sources[@]} files keep to the layers"
