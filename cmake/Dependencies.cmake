# Every outside library comes from a Debian package (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
# The image decoders, used directly (each sees only its own kind, decodes to a smaller size).
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(SIMDJSON REQUIRED IMPORTED_TARGET simdjson)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# Time-stretch with the pitch kept (practice at another rate).
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
if(MB_BUILD_CONTENT AND NOT MB_PREBUILT_ASSETS)
    # The content generator draws the built-in art with cairo.
    pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
endif()
# The in-app web view of the ads (GTK 3 and WebKit's 4.1 API). A build for a processor that
# WebKitGTK has no package for leaves it out (MB_WEB_VIEW OFF): no ad page is ever shown.
if(MB_WEB_VIEW)
    pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
endif()
# zlib: the PNG sheets that the mod tests and the mod benchmark write.
find_package(ZLIB REQUIRED)
find_package(RapidJSON QUIET)
if(NOT RapidJSON_FOUND)
    find_path(RAPIDJSON_INCLUDE_DIR rapidjson/writer.h REQUIRED)
endif()
if(MB_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(MB_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
