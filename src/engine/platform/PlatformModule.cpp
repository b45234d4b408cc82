#include "engine/platform/PlatformModule.h"

#include <SDL.h>
#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace Engine::Platform {

namespace {

// Beside the game, else where an installed game keeps its modules (MB_INSTALLED_MODULES is
// that folder seen from the game's own).
std::vector<std::string> Candidates(const char *file) {
    std::vector<std::string> out;
    if (char *base = SDL_GetBasePath()) {
        const std::string dir = base;
        SDL_free(base);
        out.push_back(dir + file);
#ifdef MB_INSTALLED_MODULES
        out.push_back(dir + MB_INSTALLED_MODULES + "/" + file);
#endif
    }
    return out;
}

} // namespace

const void *LoadModuleTable(const char *file, const char *symbol, std::string &error) {
    // dlerror() is per thread, but two threads must not race to load one module twice.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    std::string tried;
    auto note = [&tried](const std::string &why) { tried += (tried.empty() ? "" : "; ") + why; };
    for (const std::string &path : Candidates(file)) {
        void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char *why = dlerror();
            note(why != nullptr ? why : path);
            continue;
        }
        using Entry = const void *(*)();
        auto entry = reinterpret_cast<Entry>(dlsym(library, symbol));
        const void *table = entry != nullptr ? entry() : nullptr;
        if (table == nullptr) {
            note(path + " has no " + symbol);
            dlclose(library);
            continue;
        }
        return table;
    }
    error = std::string("the module ") + file + " could not be loaded (" +
            (tried.empty() ? std::string("no place to look for it") : tried) + ")";
    return nullptr;
}

} // namespace Engine::Platform
