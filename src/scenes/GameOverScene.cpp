// The game-over scene (build index 2): the defeated singer, retry, back and skip by bot.
#include "scenes/GameplayScene.h"

#include "ads/IronSourceDemoScript.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hud/BfDed.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace {
std::string Asset(const std::string &relative) {
    return Engine::Paths::Join(Engine::Paths::AssetsPath(), relative);
}
} // namespace

void BuildGameOverScene(Engine::Scene &scene) {
    IronSourceDemoScript::Get();
    using Engine::GameObject;

    Engine::Camera::AddMain(scene, {0.02f, 0.01f, 0.03f, 1.0f});

    GameObject &back = scene.CreateObject("Background");
    auto &backSr = back.AddComponent<Engine::SpriteRenderer>();
    backSr.sprite = MenuWidgets::LoadSprite("ui/gameover/background.png");
    // The negative order puts the backdrop behind the singer, whose renderer is given no order of
    // its own here.
    backSr.sortingOrder = -10;

    // The defeated singer: its animation ends its fall by calling PlayMusic.
    GameObject &bf = scene.CreateObject("Bf Ded");
    bf.transform().localPosition = {0.0f, -2.4f, 0.0f};
    bf.AddComponent<Engine::SpriteRenderer>();
    auto &bfAnim = bf.AddComponent<Engine::Animator>();
    // BfDed gets the animator by pointer, and the animator calls back into BfDed through the
    // handler below. Both sit on the same object, so the references they hold to each other are to
    // components of one owner.
    bfAnim.runtimeAnimatorController =
        Engine::AnimatorController::Load(Asset("ui/gameover/bf-dead.json"));
    auto &ded = bf.AddComponent<BfDed>();
    ded.animator = &bfAnim;
    // The name must match the event stored in the animation data, or this handler is not called.
    // The music source below is only prepared here, not played; this event is what leads to
    // PlayMusic.
    bfAnim.AddEventHandler("PlayMusic",
                           [&ded](const Engine::AnimationEvent &) { ded.PlayMusic(); });
    auto &music = bf.AddComponent<Engine::AudioSource>();
    music.clip = Engine::AudioClip::Load(Asset("music/gameover.ogg"));
    // The track repeats for as long as the player stays on this screen.
    music.loop = true;
    music.group = Engine::AudioGroup::Music;
    ded.dedMusic = &music;
    ded.selectSound = Engine::AudioClip::Load(Asset("sounds/gameover-confirm.ogg"));

    GameObject &canvasGo = scene.CreateObject("Canvas");
    canvasGo.AddComponent<Engine::Canvas>();
    canvasGo.AddComponent<Engine::RectTransform>().Stretch();
    scene.CreateObject("EventSystem").AddComponent<Engine::EventSystem>();

    GameObject &songGo = MenuWidgets::Node("Song", &canvasGo.transform(), {1.0f, 1.0f},
                                           {-260.0f, -40.0f}, {480.0f, 32.0f});
    ded.SongText = &MenuWidgets::AddText(songGo, "", 24, MenuWidgets::kInk, 5);
    GameObject &modeGo = MenuWidgets::Node("Mode", &canvasGo.transform(), {1.0f, 1.0f},
                                           {-260.0f, -76.0f}, {480.0f, 32.0f});
    ded.ModeText = &MenuWidgets::AddText(modeGo, "", 24, MenuWidgets::kInk, 5);

    // The three buttons are 300 wide and stand 340 apart, which leaves gaps of 40. Each one only
    // forwards to a method of ded, so what a choice does is decided there and not in this builder.
    auto &retry = MenuWidgets::MakeButton(
        "Retry", &canvasGo.transform(), {0.5f, 0.0f}, {-340.0f, 80.0f}, {300.0f, 90.0f}, "",
        [&ded] { ded.retryBtn(); }, "ui/gameover/retry.png");
    auto &menu = MenuWidgets::MakeButton(
        "Back", &canvasGo.transform(), {0.5f, 0.0f}, {0.0f, 80.0f}, {300.0f, 90.0f}, "",
        [&ded] { ded.backBtn(); }, "ui/gameover/back.png");
    auto &skip = MenuWidgets::MakeButton(
        "Skip", &canvasGo.transform(), {0.5f, 0.0f}, {340.0f, 80.0f}, {300.0f, 90.0f}, "",
        [&ded] { ded.skipeBtn(); }, "ui/gameover/skip.png");
    GameObject &lock =
        MenuWidgets::Node("Lock", &skip.transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f});
    // The lock lies over the middle of the Skip button. With its raycast flag off it does not take
    // the pointer, so a press there still reaches the button underneath.
    MenuWidgets::AddImage(lock, "ui/gameover/lock.png").raycastTarget = false;
    ded.lockSkipe = Engine::Handle<GameObject>(&lock);
    // Listed in the order the buttons stand on screen, from left to right: Retry, Back, Skip.
    // Anything that picks a choice by index depends on this order.
    ded.choices = {retry.GetComponent<Engine::Image>(), menu.GetComponent<Engine::Image>(),
                   skip.GetComponent<Engine::Image>()};
    GameObject &dead = MenuWidgets::Node("Tries", &canvasGo.transform(), {0.5f, 0.0f},
                                         {340.0f, 150.0f}, {420.0f, 32.0f});
    ded.deadText = &MenuWidgets::AddText(dead, "", 22, MenuWidgets::kAccent, 4);

    GameObject &fadeCanvas = scene.CreateObject("Transition Canvas");
    // The fade has a canvas of its own with a high order, so it covers the buttons and texts
    // whatever order the objects were created in.
    fadeCanvas.AddComponent<Engine::Canvas>().sortingOrder = 100;
    fadeCanvas.AddComponent<Engine::RectTransform>().Stretch();
    GameObject &fade = MenuWidgets::Fill("Transition", &fadeCanvas.transform());
    // The image starts fully transparent, with alpha 0. It fills the screen, so its raycast flag
    // is cleared to keep it from catching presses meant for the buttons.
    MenuWidgets::AddImage(fade, "ui/fade/black.png", {1, 1, 1, 0}).raycastTarget = false;
    ded.transitionAnim = &MenuWidgets::AddAnimator(fade, "ui/fade/black.json");
    ded.transition = Engine::Handle<GameObject>(&fade);
    // Switched off last, once ded holds both its animator and a handle to the object. The handle
    // is what lets the object be switched on again when the transition is wanted.
    fade.SetActive(false);
}

} // namespace Marrowbeat
