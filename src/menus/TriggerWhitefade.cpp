// The title screen's intro: a random two-part caption, then the white flash.
#include "menus/TriggerWhitefade.h"

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "menus/MenuMenager.h"
#include "menus/MenuRules.h"

#include <random>

namespace Marrowbeat {

void TriggerWhitefade::Start() {
    const auto lines = MenuRules::CaptionLines(introText);
    if (!lines.empty()) {
        std::random_device device;
        // Both bounds are inclusive, hence the minus one. It relies on the list not being empty,
        // as 0 - 1 would wrap to a huge index.
        std::uniform_int_distribution<size_t> pick(0, lines.size() - 1);
        const auto [top, bottom] = MenuRules::SplitCaption(lines[pick(device)]);
        if (auto *t = topText.get())
            t->text = top;
        if (auto *b = BottomText.get())
            b->text = bottom;
        Engine::Log::Info("title caption: " + top + " / " + bottom);
    } else {
        Engine::Log::Warning("the title has no captions to show");
    }
    // The handler is registered before StartIntro plays the animation, so the event finds it in
    // place. It captures this, so the component must outlive the registration.
    if (auto *a = animator.get())
        a->AddEventHandler("triggerAnimation",
                           [this](const Engine::AnimationEvent &) { triggerAnimation(); });
    StartRoutine(StartIntro());
}

Engine::Routine TriggerWhitefade::StartIntro() {
    co_await Engine::WaitForSeconds{1.0};
    if (auto *a = animator.get())
        a->Play("Intro");
}

// Runs the flash and marks the shell's menu as 1; without a shell instance only the flash happens.
void TriggerWhitefade::triggerAnimation() {
    if (auto *w = whiteFade.get())
        w->SetTrigger("Start");
    if (MenuMenager::instance != nullptr)
        MenuMenager::instance->currentMenu = 1;
}

} // namespace Marrowbeat
