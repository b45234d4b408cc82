// The options panel: its entry list, the two sub-panels and the ghost-tapping toggle.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <vector>

namespace Engine {
class AudioSource;
class GameObject;
class Toggle;
} // namespace Engine

namespace Marrowbeat {

class OptionsMenu final : public Engine::Component {
public:
    std::vector<Engine::Handle<Engine::GameObject>> TextObject;
    // The sub-panel each entry opens, by entry index (an empty handle: none).
    std::vector<Engine::Handle<Engine::GameObject>> PanelObject;
    // The highlighted entry, kept while the game runs.
    static inline int intControl = 0;
    Engine::Handle<Engine::AudioSource> scrolAudio;
    Engine::Handle<Engine::Toggle> myToggle;

    static OptionsMenu *instance;
    // The scroll sound of a chooser step, when the options panel is up.
    static void PlayScrollSound();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void UpButton();
    void DownButton();
    void OkButton();
    void ToggleValueChanged(bool isOn);

    // The sub-panel that is open, or -1.
    int OpenPanel() const;
    // Closes the open sub-panel (one step back to the list); false when none was open.
    bool ClosePanel();

private:
    void Rescale();
    bool listening_ = false;
};

} // namespace Marrowbeat
