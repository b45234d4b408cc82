// The scene registry and loader: by build index (replacing) or by name (on top).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Scene;

enum class LoadSceneMode { Single, Additive };

class SceneManager final {
public:
    SceneManager() = delete;

    using Builder = std::function<void(Scene &)>;

    // Registers a scene; a later registration of the same index or name replaces it.
    static void Register(int buildIndex, std::string name, Builder build);
    static void Unregister(int buildIndex);
    static bool IsRegistered(int buildIndex);
    static bool IsRegistered(const std::string &name);
    // Build index of a registered name, or -1.
    static int BuildIndexOf(const std::string &name);

    // Both take effect at the end of the current frame, in call order. By index the new
    // scene replaces every loaded scene (objects kept with DontDestroyOnLoad survive); by
    // name it is added on top of the loaded ones. Unknown scenes are logged and ignored.
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(const std::string &name, LoadSceneMode mode = LoadSceneMode::Additive);
    static void UnloadScene(const std::string &name);

    // The scene new objects go to: the last one loaded by index (an empty scene with
    // build index -1 if nothing has been loaded).
    static Scene &GetActiveScene();
    static void SetActiveScene(Scene &scene);
    static Scene *GetSceneByName(const std::string &name);
    static Scene *GetSceneByBuildIndex(int buildIndex);
    static bool IsLoaded(const std::string &name);
    static bool IsLoaded(int buildIndex);
    static int sceneCount();
    static Scene &GetSceneAt(int index);
    // A load requested and not yet done.
    static bool isLoadPending();

    // Moves the object's whole tree (from its root) out of the scenes, so loads keep it.
    static void DontDestroyOnLoad(GameObject &object);

    // Called after each load, with the new scene. Returns an id for RemoveSceneLoaded.
    static int AddSceneLoaded(std::function<void(Scene &)> listener);
    static void RemoveSceneLoaded(int id);

    // --- frame loop and tests ---------------------------------------------------------
    // Runs the pending loads now (the frame loop calls this at the end of a frame).
    static void ProcessPendingLoads();
    // Destroys every scene, the kept objects too, and forgets pending loads.
    static void UnloadAll();
    // Also forgets the registrations (tests).
    static void ClearRegistry();
};

void DontDestroyOnLoad(GameObject &object);

} // namespace Engine
