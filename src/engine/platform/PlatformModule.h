// Parts of the platform layer built as modules of their own (the web view, the video
// decoder), so that their large libraries are mapped only by a run that uses them.
#pragma once

#include <string>

namespace Engine::Platform {

// Loads the module `file` (beside the game, else in the installed game's module folder) and
// returns what its entry function `symbol` returns: the module's table, checked by the
// caller. Null, with the places tried and why in error, when no module could be loaded.
// Safe on any thread; a loaded module stays loaded for the rest of the run.
const void *LoadModuleTable(const char *file, const char *symbol, std::string &error);

} // namespace Engine::Platform
