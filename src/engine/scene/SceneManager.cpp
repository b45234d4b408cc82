// Scene registry, deferred loading and unloading, and objects kept across loads.
#include "engine/scene/SceneManager.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

#include <map>
#include <string>

namespace Engine {

namespace {

struct Registration {
    int buildIndex;
    std::string name;
    SceneManager::Builder build;
};

// One queued request. A load by name or an unload carries -1 as its index and is looked up by name
// only when the queue runs.
struct PendingOp {
    enum class Kind { LoadIndex, LoadName, Unload } kind;
    int buildIndex;
    std::string name;
    LoadSceneMode mode;
};

// Requests wait in pending until ProcessPendingLoads turns them into entries of loaded. The kept
// scene stays outside loaded, so neither a replacing load nor a search by name or build index
// reaches it. active points into loaded and owns nothing, so it has to be moved whenever its scene
// is removed.
struct ManagerState {
    std::map<int, Registration> byIndex;
    std::vector<std::unique_ptr<Scene>> loaded;
    Scene *active = nullptr;
    std::unique_ptr<Scene> kept;
    std::vector<PendingOp> pending;
    std::vector<std::pair<int, std::function<void(Scene &)>>> listeners;
    int nextListener = 1;
};

ManagerState &S() {
    static ManagerState state;
    return state;
}

// A linear search that may stop at the first match, because Register leaves at most one entry for
// each name. The pointer dies with its map entry, so it must not be held across code that can
// change the registry.
const Registration *FindByName(const std::string &name) {
    for (const auto &[index, reg] : S().byIndex) {
        if (reg.name == name) {
            return &reg;
        }
    }
    return nullptr;
}

void UnloadNow(Scene &scene) {
    ManagerState &s = S();
    scene.MarkUnloaded();
    // Runs while the scene is still listed and possibly active, so an object that an OnDestroy
    // adds to it lands in a scene that is still being emptied and is destroyed too.
    scene.DestroyAllObjectsNow();
    for (size_t i = 0; i < s.loaded.size(); ++i) {
        if (s.loaded[i].get() == &scene) {
            // Ownership leaves the list before the erase, so the list and the active pointer are
            // already consistent when the Scene destructor runs.
            std::unique_ptr<Scene> owned = std::move(s.loaded[i]);
            s.loaded.erase(s.loaded.begin() + static_cast<std::ptrdiff_t>(i));
            if (s.active == owned.get()) {
                // The oldest scene still loaded takes over. With A, B and C loaded and B active,
                // unloading B makes A active.
                s.active = s.loaded.empty() ? nullptr : s.loaded.front().get();
            }
            owned.reset();
            return;
        }
    }
}

// Replaces or extends the loaded scenes, then runs the builder and the listeners. The caller must
// pass a registration that outlives the builder, since its name is read again if the builder
// throws.
void BuildNow(const Registration &reg, LoadSceneMode mode) {
    ManagerState &s = S();
    if (mode == LoadSceneMode::Single) {
        // Newest first. Objects in the kept scene survive because this loop walks only loaded.
        while (!s.loaded.empty()) {
            UnloadNow(*s.loaded.back());
        }
    }
    s.loaded.push_back(std::make_unique<Scene>(reg.buildIndex, reg.name));
    Scene &scene = *s.loaded.back();
    // An additive load leaves the active scene alone unless there is none, as when a scene is
    // loaded by name before anything else.
    if (mode == LoadSceneMode::Single || s.active == nullptr) {
        s.active = &scene;
    }
    Log::Info("Loading scene " + std::to_string(reg.buildIndex) + " \"" + reg.name + "\"" +
              (mode == LoadSceneMode::Additive ? " on top" : ""));
    detail::World::BeginBatch();
    // The builder may register new scenes or load others; work on a copy of it.
    SceneManager::Builder build = reg.build;
    try {
        if (build) {
            build(scene);
        }
    } catch (...) {
        detail::World::ReportException(("the builder of scene \"" + reg.name + "\"").c_str());
    }
    // Placed after the catch so that the batch is closed even when the builder throws. The scene
    // then stays loaded with whatever was built so far.
    detail::World::EndBatch();
    // Iterates over a copy because a listener may add or remove listeners. One added during the
    // loop first hears of the next load, and one removed during it can still be called for this
    // load.
    auto listeners = s.listeners;
    for (auto &[id, fn] : listeners) {
        if (fn && scene.isLoaded()) {
            fn(scene);
        }
    }
}

} // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder build) {
    ManagerState &s = S();
    // Drops the same name under other indices, which keeps names unique. After registering 1
    // "Menu" and then 2 "Menu", only index 2 remains. An entry with the same index is overwritten
    // below.
    for (auto it = s.byIndex.begin(); it != s.byIndex.end();) {
        if (it->second.name == name && it->first != buildIndex) {
            it = s.byIndex.erase(it);
        } else {
            ++it;
        }
    }
    s.byIndex[buildIndex] = Registration{buildIndex, std::move(name), std::move(build)};
}

void SceneManager::Unregister(int buildIndex) {
    S().byIndex.erase(buildIndex);
}

bool SceneManager::IsRegistered(int buildIndex) {
    return S().byIndex.count(buildIndex) != 0;
}

bool SceneManager::IsRegistered(const std::string &name) {
    return FindByName(name) != nullptr;
}

int SceneManager::BuildIndexOf(const std::string &name) {
    const Registration *reg = FindByName(name);
    return reg != nullptr ? reg->buildIndex : -1;
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    // Checked here so that the error appears at the call, and again when the queue runs, because
    // the registration can be removed in between.
    if (!IsRegistered(buildIndex)) {
        Log::Error("No scene with build index " + std::to_string(buildIndex) + " is registered");
        return;
    }
    S().pending.push_back({PendingOp::Kind::LoadIndex, buildIndex, {}, mode});
}

void SceneManager::LoadScene(const std::string &name, LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        Log::Error("No scene named \"" + name + "\" is registered");
        return;
    }
    S().pending.push_back({PendingOp::Kind::LoadName, -1, name, mode});
}

void SceneManager::UnloadScene(const std::string &name) {
    // Not checked here, since the scene may be waiting in the queue: a load and then an unload of
    // the same name in one frame run in that order. The mode is not read for unloads.
    S().pending.push_back({PendingOp::Kind::Unload, -1, name, LoadSceneMode::Additive});
}

bool SceneManager::isLoadPending() {
    return !S().pending.empty();
}

void SceneManager::ProcessPendingLoads() {
    ManagerState &s = S();
    // A builder that loads again is served in this same step, up to a bound that stops a
    // scene that loads itself from hanging the frame.
    for (int done = 0; !s.pending.empty() && done < 64; ++done) {
        // Taken off the queue before it runs, because builders and listeners can append requests
        // and make the vector reallocate.
        PendingOp op = std::move(s.pending.front());
        s.pending.erase(s.pending.begin());
        if (op.kind == PendingOp::Kind::Unload) {
            // Finds the oldest loaded scene of that name. If it was loaded twice, each unload
            // request removes one of them.
            if (Scene *scene = GetSceneByName(op.name)) {
                UnloadNow(*scene);
            } else {
                Log::Warning("Scene \"" + op.name + "\" is not loaded; nothing to unload");
            }
            continue;
        }
        const Registration *reg = nullptr;
        if (op.kind == PendingOp::Kind::LoadIndex) {
            auto it = s.byIndex.find(op.buildIndex);
            reg = it != s.byIndex.end() ? &it->second : nullptr;
        } else {
            reg = FindByName(op.name);
        }
        if (reg == nullptr) {
            Log::Error("Scene to load is no longer registered");
            continue;
        }
        // A builder may register or unregister scenes and so erase the map entry that reg points
        // to. The copy keeps the name and builder alive throughout BuildNow.
        Registration copy = *reg;
        BuildNow(copy, op.mode);
        detail::World::ProcessDestroys();
    }
}

// Can create a scene as a side effect. That empty scene is an ordinary entry of loaded: it is
// counted by sceneCount and removed by the next replacing load.
Scene &SceneManager::GetActiveScene() {
    ManagerState &s = S();
    if (s.active == nullptr) {
        if (s.loaded.empty()) {
            s.loaded.push_back(std::make_unique<Scene>(-1, ""));
        }
        s.active = s.loaded.front().get();
    }
    return *s.active;
}

// Ignores a scene that is not in loaded, so the kept scene cannot become active.
void SceneManager::SetActiveScene(Scene &scene) {
    for (auto &sc : S().loaded) {
        if (sc.get() == &scene) {
            S().active = &scene;
        }
    }
}

Scene *SceneManager::GetSceneByName(const std::string &name) {
    for (auto &sc : S().loaded) {
        if (sc->name() == name) {
            return sc.get();
        }
    }
    return nullptr;
}

Scene *SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (auto &sc : S().loaded) {
        if (sc->buildIndex == buildIndex) {
            return sc.get();
        }
    }
    return nullptr;
}

bool SceneManager::IsLoaded(const std::string &name) {
    return GetSceneByName(name) != nullptr;
}

bool SceneManager::IsLoaded(int buildIndex) {
    return GetSceneByBuildIndex(buildIndex) != nullptr;
}

// The kept objects' scene counts last, so searches look at the loaded scenes first.
int SceneManager::sceneCount() {
    return static_cast<int>(S().loaded.size()) + (S().kept ? 1 : 0);
}

// With two loaded scenes and a kept one, 0 and 1 give the loaded scenes and 2 the kept one. An
// index out of range also gives the kept scene, or the active scene if nothing is kept.
Scene &SceneManager::GetSceneAt(int index) {
    ManagerState &s = S();
    if (index >= 0 && static_cast<size_t>(index) < s.loaded.size()) {
        return *s.loaded[static_cast<size_t>(index)];
    }
    if (s.kept) {
        return *s.kept;
    }
    return GetActiveScene();
}

void SceneManager::DontDestroyOnLoad(GameObject &object) {
    ManagerState &s = S();
    if (!s.kept) {
        s.kept = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
    }
    // Works on the whole tree because parents and children have to share one scene.
    GameObject &root = object.transform().root().gameObject();
    if (&root != &object) {
        Log::Warning("DontDestroyOnLoad on \"" + object.name + "\" keeps its root \"" + root.name +
                     "\" and all of that tree");
    }
    if (&root.scene() == s.kept.get()) {
        return;
    }
    // Moves the tree keeping order: parent first, then children.
    std::vector<GameObject *> stack{&root};
    while (!stack.empty()) {
        GameObject *o = stack.back();
        stack.pop_back();
        // Only ownership moves. The object stays at its address and its parent links are
        // untouched, so pointers, handles and the children walk below remain valid.
        s.kept->Adopt(o->scene().Release(*o));
        for (Transform *child : o->transform().children()) {
            stack.push_back(&child->gameObject());
        }
    }
}

int SceneManager::AddSceneLoaded(std::function<void(Scene &)> listener) {
    int id = S().nextListener++;
    S().listeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    auto &l = S().listeners;
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].first == id) {
            l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void SceneManager::UnloadAll() {
    ManagerState &s = S();
    s.pending.clear();
    while (!s.loaded.empty()) {
        UnloadNow(*s.loaded.back());
    }
    if (s.kept) {
        Scene &kept = *s.kept;
        // Emptied before the reset, so OnDestroy code can still reach the kept scene through the
        // manager.
        kept.DestroyAllObjectsNow();
        s.kept.reset();
    }
    s.active = nullptr;
    detail::World::ProcessDestroys();
    detail::World::Compact();
}

// nextListener is not reset, so an id handed out earlier does not match a listener added later.
void SceneManager::ClearRegistry() {
    S().byIndex.clear();
    S().listeners.clear();
}

void DontDestroyOnLoad(GameObject &object) {
    SceneManager::DontDestroyOnLoad(object);
}

} // namespace Engine
