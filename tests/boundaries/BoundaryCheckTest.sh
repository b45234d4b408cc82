#!/usr/bin/env bash
# Feeds scripts/check-boundaries.sh small trees, each with one include, and checks its verdict.
# Usage: BoundaryCheckTest.sh CHECK_SCRIPT WORK_DIR
set -uo pipefail

check="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"

failed=0
# case FILE INCLUDE-LINE EXPECTED(pass|fail) [TEXT the report must contain]
case_() {
    local file="$1" include="$2" expected="$3" text="${4:-}"
    local tree="$work/tree$((++n))"
    mkdir -p "$tree/src/engine/platform" "$tree/src/engine/ui" "$tree/src/gameplay" \
        "$tree/src/formats" "$tree/src/chart" "$tree/src/menus" "$tree/src/core" "$tree/src/hud" \
        "$tree/src/replay" "$tree/src/practice" "$tree/src/scenes" "$tree/src/app" "$tree/src/stages" "$tree/src/characters"
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n\nint x = 0;\n' "$include" > "$tree/$file"
    local out rc
    out=$(bash "$check" "$tree" 2>&1)
    rc=$?
    if [ "$expected" = fail ] && [ $rc -ne 1 ]; then
        echo "FAIL: $file with '$include' passed the check (exit $rc), but must not:"
        echo "$out"
        failed=1
    elif [ "$expected" = pass ] && [ $rc -ne 0 ]; then
        echo "FAIL: $file with '$include' was refused (exit $rc), but is allowed:"
        echo "$out"
        failed=1
    elif [ -n "$text" ] && [[ "$out" != *"$text"* ]]; then
        echo "FAIL: the report for $file with '$include' does not say '$text':"
        echo "$out"
        failed=1
    else
        echo "ok: $expected  $file  $include"
    fi
}
n=0

case_ src/menus/Title.cpp '#include <SDL2/SDL.h>' fail "src/menus/Title.cpp:1"
case_ src/menus/Title.cpp '#include <SDL.h>' fail "system library header"
case_ src/gameplay/Net.cpp '#include <curl/curl.h>' fail
case_ src/engine/audio/Ogg.cpp '#include <vorbis/vorbisfile.h>' fail
case_ src/engine/render/Video.cpp '#  include <libavcodec/avcodec.h>' fail
case_ src/menus/Banner.cpp '#include <webkit2/webkit2.h>' fail
case_ src/engine/audio/Stretch.cpp '#include <rubberband/RubberBandStretcher.h>' fail "system library header"
case_ src/engine/platform/Stretch.cpp '#include <rubberband/RubberBandStretcher.h>' pass
case_ src/menus/Banner.cpp '#include <gtk/gtk.h>' fail
case_ tests/menus/TitleTest.cpp '#include <SDL_image.h>' fail
case_ src/menus/Editor.cpp '#include <imgui.h>' fail "engine/ui/Gui.h"
case_ src/engine/ui/Panel.cpp '#include <imgui_internal.h>' fail
case_ src/engine/platform/Window.cpp '#include <SDL.h>' pass
case_ src/engine/platform/Backend.cpp '#include <imgui_impl_sdlrenderer.h>' pass
case_ src/engine/ui/Gui.h '#include <imgui.h>' pass
case_ src/engine/ui/Panel.cpp '#include "engine/ui/Gui.h"' pass
case_ tests/platform/EventsTest.cpp '#include <SDL.h>' pass
case_ tools/content/Encoder.cpp '#include <vorbis/vorbisenc.h>' pass
case_ src/engine/platform/Events.cpp '#include "engine/input/Input.h"' fail "platform layer"
case_ src/engine/platform/Events.cpp '#include "engine/platform/Platform.h"' pass
case_ src/engine/render/Stage.cpp '#include "gameplay/LoadSong.h"' fail "never includes game code"
case_ src/engine/render/Atlas.cpp '#include "formats/Atlas.h"' pass
case_ src/engine/video/Player.cpp '#include "engine/app/Application.h"' fail "above it"
case_ src/engine/app/Loop.cpp '#include "engine/video/VideoPlayer.h"' pass
case_ src/engine/scene/Object.cpp '#include "engine/routine/Routine.h"' pass
case_ src/engine/render/Sprite.cpp '#include "engine/render/Texture.h"' pass
case_ src/engine/render/Sprite.cpp '#include "engine/stuff/Thing.h"' fail "no floor"
case_ src/engine/stuff/Thing.cpp '#include "engine/core/Math.h"' fail "no floor"
case_ src/formats/Json.cpp '#include "engine/core/Files.h"' fail
case_ src/formats/Json.cpp '#include "chart/Chart.h"' fail
case_ src/chart/Chart.cpp '#include "engine/log/Log.h"' fail
case_ src/chart/Chart.cpp '#include "formats/Json.h"' pass
case_ src/menus/Menu.cpp '#include "engine/scene/Scene.h"' pass
case_ src/menus/Menu.cpp '#include <vector>' pass
# The game's floors.
case_ src/gameplay/Player.cpp '#include "replay/ReplaySession.h"' fail "above it"
case_ src/gameplay/Player.cpp '#include "practice/PracticeSession.h"' fail "game floor 5"
case_ src/hud/HealthBar.cpp '#include "menus/MenuMenager.h"' fail "above it"
case_ src/core/GlobalData.h '#include "characters/Character.h"' fail "above it"
case_ src/stages/Stage.cpp '#include "gameplay/LoadSong.h"' fail "above it"
case_ src/menus/Freeplay.cpp '#include "scenes/Scenes.h"' fail "above it"
case_ src/scenes/Gameplay.cpp '#include "replay/ReplaySession.h"' pass
case_ src/replay/Watch.cpp '#include "gameplay/LoadSong.h"' pass
case_ src/hud/Player.cpp '#include "gameplay/LoadSong.h"' pass
case_ src/gameplay/LoadSong.cpp '#include "hud/Player.h"' pass
case_ src/practice/Play.cpp '#include "replay/ReplayFile.h"' pass
case_ src/menus/Menu.cpp '#include "widgets/MenuWidgets.h"' pass
case_ src/menus/Menu.cpp '#include "chart/Chart.h"' pass
case_ src/menus/Menu.cpp '#include "app/Main.h"' fail "programs"
case_ src/mbtool/Tool.cpp '#include "scenes/RegisterScenes.h"' pass
case_ src/app/Main.cpp '#include "scenes/RegisterScenes.h"' pass
case_ src/newfolder/Thing.cpp '#include "core/Songdata.h"' fail "no floor"

rm -rf "$work"
exit $failed
