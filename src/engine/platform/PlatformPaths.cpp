#include "engine/platform/PlatformPaths.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace Engine {

namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

std::string PlatformPaths::DefaultDataFolder() {
#if defined(__ANDROID__)
    if (const char *internal = SDL_AndroidGetInternalStoragePath()) {
        return WithoutTrailingSlash(internal);
    }
    return ".";
#else
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored by the XDG rules.
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return WithoutTrailingSlash(xdg) + "/marrowbeat";
    }
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return WithoutTrailingSlash(home) + "/.local/share/marrowbeat";
    }
    // No home at all (a bare CI container): keep the data beside the working folder.
    return "./marrowbeat-data";
#endif
}

std::string PlatformPaths::ExecutableFolder() {
    char *base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    std::string folder = WithoutTrailingSlash(base);
    SDL_free(base);
    return folder;
}

} // namespace Engine
