// A chooser row of the options' sub-panels: one stored choice among named layouts,
// Left and Right to step through them (wrapping), a preview object per choice shown
// only while it is chosen, Return to close the sub-panel.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Marrowbeat {

class OptionChooser : public Engine::Component {
public:
    Engine::Handle<Engine::Text> showText;
    std::vector<Engine::Handle<Engine::GameObject>> controlObject;
    int intControl = 0;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void leftBtn();
    void rightBtn();

protected:
    // `settingsKey` names the stored integer setting the choice lives in.
    explicit OptionChooser(const char *settingsKey) : settingsKey_(settingsKey) {}

    // The names of the choices, in order.
    virtual const std::vector<std::string> &Labels() const = 0;
    // Keys a chooser handles besides Left, Right and Return (checked before Return).
    virtual void UpdateExtraKeys() {}
    // Shows or hides one choice's preview object.
    virtual void ShowPreview(Engine::GameObject &preview, bool chosen);
    // The label and the previews of the current choice.
    void Show();

private:
    // Shows and stores a new choice, with the scroll sound.
    void Choose(int choice);
    int Count() const { return static_cast<int>(Labels().size()); }

    const char *settingsKey_;
    // The frame the sub-panel opened in: the key that opened it is not for it.
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
