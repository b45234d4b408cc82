// The gameplay scene (build index 1): camera, receptors, note templates, HUD, count-in, pause.
#include "scenes/GameplayScene.h"

#include "practice/PracticePlay.h"
#include "practice/PracticeSession.h"
#include "replay/ReplayPlays.h"
#include "replay/ReplaySession.h"

#include "ads/IronSourceDemoScript.h"
#include "dialogue/CutscenePlayer.h"
#include "dialogue/DialogueBoxBuilder.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/video/VideoPlayer.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "gameplay/ScrollSettings.h"
#include "gameplay/SongNotice.h"
#include "hud/CameraController.h"
#include "hud/Countdown.h"
#include "hud/HealthBar.h"
#include "hud/PauseItem.h"
#include "hud/PauseScreen.h"
#include "hud/Player.h"
#include "hud/RateObject.h"
#include "hud/ResultsScreen.h"
#include "hud/SongTimeBar.h"
#include "hud/TouchControls.h"
#include "stages/Level.h"
#include "widgets/MenuWidgets.h"

#include <array>
#include <string>

namespace Marrowbeat {

namespace {

using Engine::GameObject;
using Engine::Vec2;
using Engine::Vec3;

// The lane order used throughout this builder: 0 left, 1 down, 2 up, 3 right. The lower-case names
// are parts of image and animation file names, and the titles below name the objects. Both arrays
// must stay in step with each other and with the four arrow templates assigned to LoadSong.
const char *const kLaneNames[4] = {"left", "down", "up", "right"};
const char *const kLaneTitles[4] = {"Left", "Down", "Up", "Right"};

std::string Asset(const std::string &relative) {
    return Engine::Paths::Join(Engine::Paths::AssetsPath(), relative);
}

// A missing image is logged and gives a null sprite, so the scene is still built and the piece is
// merely left without a picture.
std::shared_ptr<Engine::Sprite> WorldSprite(const std::string &relative) {
    auto texture = Engine::Texture::LoadShared(Asset(relative));
    if (!texture) {
        Engine::Log::Warning("gameplay image missing: " + relative);
        return nullptr;
    }
    return Engine::Sprite::FromTexture(texture);
}

// Logs a failed load but still returns the null result, so callers assign it without a check of
// their own.
std::shared_ptr<Engine::AnimatorController> Controller(const std::string &relative) {
    auto c = Engine::AnimatorController::Load(Asset(relative));
    if (!c) {
        Engine::Log::Warning("gameplay animation missing: " + relative);
    }
    return c;
}

std::shared_ptr<Engine::AudioClip> Sound(const std::string &relative) {
    return Engine::AudioClip::LoadShared(Asset(relative));
}

// Each source gets a child object of its own, so several sounds under one parent have separate
// clips and settings. The clip may be null, as it is for the song's tracks and the cutscene's
// sound, which are not known at this point.
Engine::AudioSource &AddSource(GameObject &parent, const std::string &name,
                               std::shared_ptr<Engine::AudioClip> clip) {
    GameObject &go = Engine::CreateObject(name, &parent.transform());
    auto &source = go.AddComponent<Engine::AudioSource>();
    source.clip = std::move(clip);
    return source;
}

// Sorting orders above every stage piece (stages use -100 to about 30).
constexpr int kReceptorOrder = 100;
static_assert(kReceptorOrder > kStageFrontLayer, "the stage draws behind the note field");
// Within the note field the layers go receptor, hold, note, splash. A note's head therefore covers
// the start of its hold body, and a splash shows over both.
constexpr int kHoldOrder = 101;
constexpr int kNoteOrder = 102;
constexpr int kSplashOrder = 103;
constexpr int kRatingOrder = 110;
constexpr int kCountdownOrder = 120;

// Receptor lanes: 1.2 units apart around the group's centre.
constexpr float kLaneSpacing = 1.2f;
constexpr float kGroupX = 4.0f;
// Receptor and splash frames are 160 pixels square (1.6 units before scaling).
constexpr float kReceptorFrame = 1.6f;
constexpr float kReceptorScale = 0.7f;
constexpr float kSplashScale = 1.3f;
// Holds: the body sprite is scaled so that one step of stretch covers one step of track.
constexpr float kHoldBaseScaleY = 0.22f / 0.56f;

// What BuildReceptors hands back for wiring, with the arrays indexed by lane. The objects belong
// to the scene, so this struct may go out of scope once its pointers and handles have been copied.
// The splash handles stay empty when a group is built without splashes.
struct Receptors {
    GameObject *group = nullptr;
    std::array<Engine::Transform *, 4> lanes{};
    std::array<Engine::Handle<Engine::Animator>, 4> animators{};
    std::array<Engine::Handle<Engine::Animator>, 4> splashes{};
};

// Builds one side's four lanes under the camera, so the receptors keep their place in the view
// while the camera moves over the stage. Each lane is a plain parent on the receptor line with the
// drawn parts as offset children. The vertical place is read from ScrollSettings once, here, so
// the settings must be final before the call.
Receptors BuildReceptors(const std::string &name, Engine::Transform &camera, float x,
                         bool withSplashes) {
    Receptors r;
    GameObject &group = Engine::CreateObject(name, &camera);
    // The receptor line: above the middle of the view, below it in downscroll.
    group.transform().localPosition = {x, ScrollSettings::current().Place(4.45f), 10.0f};
    r.group = &group;
    for (int lane = 0; lane < 4; ++lane) {
        GameObject &rec =
            Engine::CreateObject(std::string("Receptor ") + kLaneTitles[lane], &group.transform());
        // Subtracting 1.5 centres four lanes on the group: they stand at -1.8, -0.6, 0.6 and 1.8.
        rec.transform().localPosition = {(static_cast<float>(lane) - 1.5f) * kLaneSpacing, 0.0f,
                                         0.0f};
        // Atlas frames stand on their bottom edge: the visual is lowered by half a frame so
        // that the receptor's centre is on the line the notes cross.
        GameObject &visual = Engine::CreateObject("Visual", &rec.transform());
        // Half of the scaled frame is 1.6 * 0.7 * 0.5 = 0.56 units, so the picture is lowered by
        // that much.
        visual.transform().localPosition = {0.0f, -kReceptorFrame * kReceptorScale * 0.5f, 0.0f};
        visual.transform().localScale = {kReceptorScale, kReceptorScale, 1.0f};
        auto &sr = visual.AddComponent<Engine::SpriteRenderer>();
        sr.sortingOrder = kReceptorOrder;
        auto &anim = visual.AddComponent<Engine::Animator>();
        anim.runtimeAnimatorController =
            Controller(std::string("ui/notes/receptor-") + kLaneNames[lane] + ".json");
        // The lane keeps the parent's transform, which lies on the receptor line, and not the
        // visual's, which is 0.56 units lower. Code that lines notes up with the lane would be off
        // by that amount if the two were swapped.
        r.lanes[static_cast<std::size_t>(lane)] = &rec.transform();
        r.animators[static_cast<std::size_t>(lane)] = &anim;
        if (withSplashes) {
            GameObject &splash = Engine::CreateObject("Splash", &rec.transform());
            // The same half-frame correction at the splash's own scale: 1.6 * 1.3 * 0.5 = 1.04
            // units. The splash is a sibling of the visual, not its child, so the receptor's 0.7
            // scale does not shrink it as well.
            splash.transform().localPosition = {0.0f, -kReceptorFrame * kSplashScale * 0.5f, 0.0f};
            splash.transform().localScale = {kSplashScale, kSplashScale, 1.0f};
            auto &ssr = splash.AddComponent<Engine::SpriteRenderer>();
            ssr.sortingOrder = kSplashOrder;
            auto &sanim = splash.AddComponent<Engine::Animator>();
            sanim.runtimeAnimatorController =
                Controller(std::string("ui/notes/splash-") + kLaneNames[lane] + ".json");
            r.splashes[static_cast<std::size_t>(lane)] = &sanim;
        }
    }
    return r;
}

// The sprite is loaded once, when the template is made, and the builder function captures the
// shared pointer. Every note built from the template then uses the same sprite, and no file is
// read during play.
Engine::Template NoteTemplate(int lane) {
    auto sprite = WorldSprite(std::string("ui/notes/note-") + kLaneNames[lane] + ".png");
    return Engine::Template(std::string(kLaneTitles[lane]) + " Note", [sprite](GameObject &go) {
        auto &sr = go.AddComponent<Engine::SpriteRenderer>();
        sr.sprite = sprite;
        sr.sortingOrder = kNoteOrder;
        go.AddComponent<NoteObject>();
    });
}

// One template serves all four lanes, so it sets no sprite. The lane's body and end pictures are
// given to LoadSong separately, in holdNotes and holdNoteEnd.
Engine::Template HoldTemplate() {
    return Engine::Template("Hold Note", [](GameObject &go) {
        // The base scale is 0.22 / 0.56, about 0.39. Any stretch for a hold's length has to build
        // on this value rather than on 1.
        go.transform().localScale = {1.0f, kHoldBaseScaleY, 1.0f};
        auto &sr = go.AddComponent<Engine::SpriteRenderer>();
        sr.sortingOrder = kHoldOrder;
        go.AddComponent<NoteObject>();
    });
}

Engine::Template RatingTemplate() {
    auto sick = WorldSprite("ui/ratings/sick.png");
    auto good = WorldSprite("ui/ratings/good.png");
    auto bad = WorldSprite("ui/ratings/bad.png");
    auto shit = WorldSprite("ui/ratings/shit.png");
    auto controller = Controller("ui/ratings/rating.json");
    // Capturing by value copies the shared pointers, so the four pictures and the controller stay
    // loaded as long as the template exists, after this function has returned.
    return Engine::Template("Rating", [=](GameObject &go) {
        go.transform().localScale = {0.6f, 0.6f, 1.0f};
        auto &sr = go.AddComponent<Engine::SpriteRenderer>();
        sr.sortingOrder = kRatingOrder;
        auto &anim = go.AddComponent<Engine::Animator>();
        anim.runtimeAnimatorController = controller;
        auto &rate = go.AddComponent<RateObject>();
        rate.sick = sick;
        rate.good = good;
        rate.bad = bad;
        rate.shit = shit;
        // Points to the renderer on the same object, so each rating made from the template changes
        // its own picture and not another's.
        rate.spriteRenderer = &sr;
    });
}

Engine::Text &Label(const std::string &name, Engine::Transform *parent, Vec2 anchor, Vec2 pos,
                    Vec2 size, const std::string &text, int fontSize, int alignment) {
    GameObject &go = MenuWidgets::Node(name, parent, anchor, pos, size);
    return MenuWidgets::AddText(go, text, fontSize, MenuWidgets::kInk, alignment);
}

// A slider drawn as a frame with a fill that grows from the left.
Engine::Slider &Bar(const std::string &name, Engine::Transform *parent, Vec2 anchor, Vec2 pos,
                    Vec2 size, Vec2 fillInset, const std::string &back, const std::string &fill,
                    Engine::Color backColor) {
    // The frame picture sits on the slider's own object, and the inner area is a child drawn over
    // it. Inside the area, "Under" is added before "Fill", so the fill covers the back colour and
    // uncovers it as the value drops.
    GameObject &frame = MenuWidgets::Node(name, parent, anchor, pos, size);
    auto &slider = frame.AddComponent<Engine::Slider>();
    auto &bg = MenuWidgets::AddImage(frame, back, Engine::Color::white());
    bg.raycastTarget = false;
    GameObject &area = MenuWidgets::Fill("Fill Area", &frame.transform());
    auto &areaRect = *area.GetComponent<Engine::RectTransform>();
    // Turns the inset from the units of size into anchor fractions, so neither side of size may be
    // zero. The health bar's inset of 20 by 9 in 640 by 36 gives 0.03125 and 0.25: the area runs
    // from about 3% to 97% across and through the middle half of the height.
    areaRect.anchorMin = {fillInset.x / size.x, fillInset.y / size.y};
    areaRect.anchorMax = {1.0f - fillInset.x / size.x, 1.0f - fillInset.y / size.y};
    GameObject &under = MenuWidgets::Fill("Under", &area.transform());
    MenuWidgets::AddPlain(under, backColor).raycastTarget = false;
    GameObject &fillGo = MenuWidgets::Fill("Fill", &area.transform());
    MenuWidgets::AddImage(fillGo, fill).raycastTarget = false;
    slider.fillRect =
        Engine::Handle<Engine::RectTransform>(fillGo.GetComponent<Engine::RectTransform>());
    // The bar only displays a value that code sets; the player must not be able to drag it.
    slider.interactable = false;
    return slider;
}

// Downscroll: a HUD element at the bottom goes to the top and the other way round.
void MirrorVertically(GameObject &element) {
    if (auto *rect = element.GetComponent<Engine::RectTransform>()) {
        // Kept aside because the next line overwrites anchorMin.y while anchorMax.y still needs
        // the old value. Swapping the two through 1 - y also keeps the minimum below the maximum.
        // The health bar, anchored at y = 0 with an offset of 112, ends up anchored at y = 1 with
        // an offset of -112.
        const float minY = rect->anchorMin.y;
        rect->anchorMin.y = 1.0f - rect->anchorMax.y;
        rect->anchorMax.y = 1.0f - minY;
        rect->pivot.y = 1.0f - rect->pivot.y;
        rect->anchoredPosition.y = -rect->anchoredPosition.y;
    }
}

// The video before a story song: over the stage and the dialogue, under the pause screen.
void BuildCutscenePlayer(Engine::Scene &scene) {
    GameObject &canvas = scene.CreateObject("Cutscene Canvas");
    canvas.AddComponent<Engine::Canvas>().sortingOrder = 45;
    canvas.AddComponent<Engine::RectTransform>().Stretch();
    GameObject &image = MenuWidgets::Fill("Cutscene Image", &canvas.transform());
    // The black plate fills the screen behind the picture. The picture keeps its aspect ratio, so
    // a video of another shape than the screen leaves bars, and these show black instead of the
    // stage.
    MenuWidgets::AddPlain(image, {0.0f, 0.0f, 0.0f, 1.0f}).raycastTarget = false;
    GameObject &picture = MenuWidgets::Fill("Picture", &image.transform());
    auto &pictureImage = picture.AddComponent<Engine::Image>();
    pictureImage.preserveAspect = true;
    pictureImage.raycastTarget = false;
    GameObject &prompt = MenuWidgets::Node("Skip Prompt", &image.transform(), {1.0f, 0.0f},
                                           {-200.0f, 40.0f}, {360.0f, 40.0f});
    MenuWidgets::AddText(prompt, "Press again to skip", 26, MenuWidgets::kInk, 5);

    // The host hangs on the canvas and not on the image, so hiding the image does not also switch
    // off the player and the video component that control it.
    GameObject &host = Engine::CreateObject("Cutscene", &canvas.transform());
    auto &video = host.AddComponent<Engine::VideoPlayer>();
    video.targetImage = &pictureImage;
    video.audioOutput = &AddSource(host, "Cutscene Sound", nullptr);
    auto &player = host.AddComponent<CutscenePlayer>();
    // This handle covers the black plate with the picture and the prompt, since both are its
    // children. The prompt has a handle of its own as well, so it can be shown and hidden while
    // the video stays visible.
    player.renderImage = Engine::Handle<GameObject>(&image);
    player.skipPrompt = Engine::Handle<GameObject>(&prompt);
}

} // namespace

// Builds the whole scene from the settings down to the driver. Settings and the play session come
// first, because the receptors, the marks and the mirrored HUD depend on them. The visible parts
// follow, and LoadSong comes near the end, since it is handed pointers to nearly everything made
// before it.
void BuildGameplayScene(Engine::Scene &scene) {
    // Must run before anything below reads the settings: a song started from the command line has
    // not passed through the menu, and this call loads what the menu would have loaded. It also
    // sets the bot flag again for each song of a story week the bot plays.
    ApplyPendingPlaySettings();
    // What the last song loaded stays until this one has loaded; the song's stage decodes on
    // worker threads while this scene builds (if the menu's fade has not started it already).
    LoadSong::PrepareStartUnlessPrepared();
    // So do the scene's own images (receptors, notes, HUD, pause screen, dialogue box): the
    // build goes on with their sizes and has their pixels when it ends.
    Engine::Texture::ParallelDecodes decodes;
    // Scroll speed and direction apply from the song that starts now.
    ScrollSettings::LoadStored();
    // A replay being watched plays with the settings it was recorded with.
    ReplaySession::ApplySettings();
    // What this play is: a replay watched, a practice run, or the player's own (recorded).
    if (ReplaySession::watching()) {
        // One session is installed for each build of the scene. Watching is tested first, so a
        // watched replay takes precedence if a practice run is active too.
        PlaySession::Install(std::make_unique<WatchedReplay>());
    } else if (PracticeSession::active()) {
        PlaySession::Install(std::make_unique<PracticePlay>());
    } else {
        PlaySession::Install(std::make_unique<RecordedPlay>());
    }
    IronSourceDemoScript::Get();

    // --- camera and receptors -------------------------------------------------------------
    auto &camera = Engine::Camera::AddMain(scene, {0.05f, 0.04f, 0.08f, 1.0f});
    // Half the height of the view, so the view is 10 units high and the receptor line at 4.45 lies
    // close to its edge. LoadSong gets the same value as viewHalfHeight further down; change it
    // here and both follow.
    camera.orthographicSize = 5.0f;
    GameObject &cameraGo = camera.gameObject();

    // p2 is the left group and p1 the right one. Only p1 gets splashes, which is why only p1's
    // splash handles are passed on to LoadSong.
    Receptors p2 = BuildReceptors("leftNote", cameraGo.transform(), -kGroupX, false);
    Receptors p1 = BuildReceptors("rightNote", cameraGo.transform(), kGroupX, true);

    auto &cameraController = cameraGo.AddComponent<CameraController>();
    cameraController.leftNote = Engine::Handle<GameObject>(p2.group);
    cameraController.rightNote = Engine::Handle<GameObject>(p1.group);

    GameObject &ratingAnchor = Engine::CreateObject("Rating Anchor", &cameraGo.transform());
    // A child of the camera, so the ratings' spot stays fixed in the view. It is handed to
    // LoadSong together with the rating template.
    ratingAnchor.transform().localPosition = {1.2f, 0.6f, 10.0f};

    GameObject &countGo = Engine::CreateObject("Countdown", &cameraGo.transform());
    countGo.transform().localPosition = {0.0f, 0.8f, 10.0f};
    countGo.transform().localScale = {0.8f, 0.8f, 1.0f};
    countGo.AddComponent<Engine::SpriteRenderer>().sortingOrder = kCountdownOrder;
    auto &countAnim = countGo.AddComponent<Engine::Animator>();
    countAnim.runtimeAnimatorController = Controller("ui/countdown/countdown.json");
    auto &countdown = countGo.AddComponent<Countdown>();
    countdown.countdown = &countAnim;
    // Four sources rather than one with a changing clip, so the end of one sound can ring on while
    // the next starts.
    countdown.three = &AddSource(countGo, "Three", Sound("sounds/three.ogg"));
    countdown.two = &AddSource(countGo, "Two", Sound("sounds/two.ogg"));
    countdown.one = &AddSource(countGo, "One", Sound("sounds/one.ogg"));
    countdown.go = &AddSource(countGo, "Go", Sound("sounds/go.ogg"));

    // --- HUD ------------------------------------------------------------------------------
    GameObject &canvasGo = scene.CreateObject("HUD");
    // The canvases made in this function are stacked by sortingOrder and not by creation order:
    // this one keeps the default, then come dialogue at 40, cutscene at 45, pause at 50, the song
    // notice at 90 and the fade at 100. A new layer has to fit into this range.
    canvasGo.AddComponent<Engine::Canvas>();
    canvasGo.AddComponent<Engine::RectTransform>().Stretch();
    scene.CreateObject("EventSystem").AddComponent<Engine::EventSystem>();

    GameObject &touch = MenuWidgets::Fill("Touch Controls", &canvasGo.transform());
    // The layouts are built before the song driver exists, so the list is kept and copied into
    // ControlType near the end, in the same order.
    std::vector<GameObject *> layouts = TouchControls::BuildLayouts(touch.transform());

    auto &health = Bar("Health Bar", &canvasGo.transform(), {0.5f, 0.0f}, {0.0f, 112.0f},
                       {640.0f, 36.0f}, {20.0f, 9.0f}, "ui/hud/healthbar.png",
                       "ui/hud/healthbar-player.png", {0.85f, 0.15f, 0.2f, 1.0f});
    health.minValue = 0.0f;
    health.maxValue = 100.0f;
    // The fill is anchored at the right, on the player's side. At 50 it meets the back colour in
    // the middle; at 25 it covers only the right quarter, and the rest shows the red back.
    health.direction = Engine::Slider::Direction::RightToLeft;
    auto &healthBar = health.gameObject().AddComponent<HealthBar>();
    healthBar.hpBar = &health;
    healthBar.bf = MenuWidgets::LoadSprite("characters/bf/icon.png");
    healthBar.bfDed = MenuWidgets::LoadSprite("characters/bf/icon-ded.png");
    healthBar.opponent = MenuWidgets::LoadSprite("characters/dad/icon.png");
    healthBar.opponentDed = MenuWidgets::LoadSprite("characters/dad/icon-ded.png");
    // The icons start 50 units to either side of the bar's middle, where the two colours meet at
    // half health. As children of the bar they move with it when it is mirrored for downscroll, so
    // they are not in the list of mirrored elements below.
    GameObject &pIcon = MenuWidgets::Node("Player Icon", &health.transform(), {0.5f, 0.5f},
                                          {50.0f, 0.0f}, {150.0f, 150.0f});
    pIcon.transform().localScale = {0.7f, 0.7f, 1.0f};
    healthBar.playerIcon = &MenuWidgets::AddImage(pIcon, "characters/bf/icon.png");
    healthBar.playerIcon->raycastTarget = false;
    GameObject &oIcon = MenuWidgets::Node("Opponent Icon", &health.transform(), {0.5f, 0.5f},
                                          {-50.0f, 0.0f}, {150.0f, 150.0f});
    oIcon.transform().localScale = {0.7f, 0.7f, 1.0f};
    healthBar.opponentIcon = &MenuWidgets::AddImage(oIcon, "characters/dad/icon.png");
    healthBar.opponentIcon->raycastTarget = false;
    healthBar.scoreText = &Label("Score", &canvasGo.transform(), {0.5f, 0.0f}, {0.0f, 24.0f},
                                 {1000.0f, 32.0f}, "", 22, 4);
    healthBar.songText = &Label("Song Line", &canvasGo.transform(), {0.0f, 0.0f}, {210.0f, 14.0f},
                                {400.0f, 24.0f}, "", 16, 3);

    // Between the two receptor groups, below the receptor line.
    auto &timeSlider = Bar("Time Bar", &canvasGo.transform(), {0.5f, 1.0f}, {0.0f, -104.0f},
                           {240.0f, 20.0f}, {4.0f, 4.0f}, "ui/hud/timebar.png",
                           "ui/hud/timebar-fill.png", {0.1f, 0.1f, 0.1f, 1.0f});
    auto &timeBar = timeSlider.gameObject().AddComponent<SongTimeBar>();
    timeBar.timeBar = &timeSlider;
    // A child of the slider, added after its fill area, so the time is drawn over the fill and
    // moves along when the bar is mirrored.
    timeBar.timeText = &Label("Time", &timeSlider.transform(), {0.5f, 0.5f}, {0.0f, 0.0f},
                              {200.0f, 20.0f}, "", 16, 4);

    GameObject &bot = MenuWidgets::Node("Bot Play", &canvasGo.transform(), {0.5f, 1.0f},
                                        {0.0f, -70.0f}, {300.0f, 40.0f});
    MenuWidgets::AddText(bot, "BOT PLAY", 28, MenuWidgets::kAccent, 4);
    // Starts hidden. LoadSong receives a handle to it as botMode, through which it can be shown.
    bot.SetActive(false);

    if (ReplaySession::watching()) {
        GameObject &mark = MenuWidgets::Node("Replay Mark", &canvasGo.transform(), {0.0f, 1.0f},
                                             {110.0f, -40.0f}, {200.0f, 40.0f});
        MenuWidgets::AddText(mark, "REPLAY", 30, MenuWidgets::kAccent, 4);
    }
    if (PracticeSession::active()) {
        PracticePlay::BuildMark(canvasGo.transform());
    }

    // --- dialogue (story mode, before the count-in) --------------------------------------
    GameObject &dialogueCanvas = scene.CreateObject("Dialogue Canvas");
    dialogueCanvas.AddComponent<Engine::Canvas>().sortingOrder = 40;
    dialogueCanvas.AddComponent<Engine::RectTransform>().Stretch();
    DialogueBoxBuilder::Build(dialogueCanvas.transform(), false);
    BuildCutscenePlayer(scene);

    // --- pause screen ---------------------------------------------------------------------
    GameObject &pauseCanvas = scene.CreateObject("Pause Canvas");
    pauseCanvas.AddComponent<Engine::Canvas>().sortingOrder = 50;
    pauseCanvas.AddComponent<Engine::RectTransform>().Stretch();
    GameObject &pauseGo = MenuWidgets::Fill("Pause Screen", &pauseCanvas.transform());
    MenuWidgets::AddImage(pauseGo, "ui/pause/overlay.png");
    auto &pause = pauseGo.AddComponent<PauseScreen>();
    pause.SongText = &Label("Song", &pauseGo.transform(), {0.0f, 1.0f}, {260.0f, -40.0f},
                            {480.0f, 32.0f}, "", 24, 3);
    pause.ModeText = &Label("Mode", &pauseGo.transform(), {0.0f, 1.0f}, {260.0f, -76.0f},
                            {480.0f, 32.0f}, "", 24, 3);
    // The list's window: under the "PAUSED" title, down to the bottom; an entry shows
    // only while wholly inside it (PauseScreen).
    GameObject &viewport = MenuWidgets::Node("List", &pauseGo.transform(), {0.5f, 0.5f},
                                             {0.0f, -60.0f}, {560.0f, 600.0f});
    GameObject &contents = MenuWidgets::Fill("Contents", &viewport.transform());
    // The layout group places the entries, so the zero position given to each plate below does not
    // matter. Plates 150 high with a spacing of 58 and a top padding of 29 start at 29, 237 and
    // 445. The third ends at 595, just inside the 600 of the window; a taller plate or wider
    // spacing would push it past the edge.
    auto &layout = contents.AddComponent<Engine::VerticalLayoutGroup>();
    layout.spacing = 58.0f;
    layout.childAlignment = Engine::TextAnchor::UpperCenter;
    layout.padding.top = 29;
    pause.contents = &contents.transform();
    pause.layoutGroup = &layout;
    // An entry's place in this list is its id and also its index in pause.items. Reordering the
    // names alone would change which id each caption goes with.
    const char *const entries[3] = {"Continue", "Restart", "Quit"};
    for (int i = 0; i < 3; ++i) {
        GameObject &plate = MenuWidgets::Node(entries[i], &contents.transform(), {0.5f, 1.0f},
                                              {0.0f, 0.0f}, {520.0f, 150.0f});
        MenuWidgets::AddImage(plate, "ui/pause/item.png").raycastTarget = false;
        GameObject &labelGo = MenuWidgets::Fill("Label", &plate.transform());
        auto &text = MenuWidgets::AddText(labelGo, entries[i], 40, MenuWidgets::kInk, 4);
        // The item sits on the label and not on the plate, and keeps a pointer back to the pause
        // screen that lists it.
        auto &item = labelGo.AddComponent<PauseItem>();
        item.freeplay = &pause;
        item.id = i;
        item.text = &text;
        pause.items.push_back(&item);
    }
    pause.scrollSound = &AddSource(pauseGo, "Scroll", Sound("sounds/scroll.ogg"));
    // The three handlers capture pause by reference. That holds because the component lives on the
    // buttons' own parent object.
    MenuWidgets::MakeButton(
        "Up", &pauseGo.transform(), {1.0f, 0.5f}, {-100.0f, 140.0f}, {120.0f, 120.0f}, "",
        [&pause] { pause.ClickUp(); }, "ui/pause/up.png");
    MenuWidgets::MakeButton(
        "Down", &pauseGo.transform(), {1.0f, 0.5f}, {-100.0f, 0.0f}, {120.0f, 120.0f}, "",
        [&pause] { pause.ClickDown(); }, "ui/pause/down.png");
    MenuWidgets::MakeButton(
        "Ok", &pauseGo.transform(), {1.0f, 0.5f}, {-100.0f, -140.0f}, {120.0f, 120.0f}, "",
        [&pause] { pause.ClickOk(); }, "ui/pause/ok.png");

    ResultsScreen::Build(scene);

    // --- the screen fade --------------------------------------------------------------------
    GameObject &fadeCanvas = scene.CreateObject("Fade Canvas");
    fadeCanvas.AddComponent<Engine::Canvas>().sortingOrder = 100;
    fadeCanvas.AddComponent<Engine::RectTransform>().Stretch();
    GameObject &fade = MenuWidgets::Fill("Black Fade", &fadeCanvas.transform());
    // Fills the screen with alpha 0. The object stays active all the time, so its raycast flag
    // must be off or the invisible image could take every press.
    auto &fadeImage = MenuWidgets::AddImage(fade, "ui/fade/black.png", {1, 1, 1, 0});
    fadeImage.raycastTarget = false;
    auto &fadeAnim = MenuWidgets::AddAnimator(fade, "ui/fade/black.json");
    // One fade serves three users: the pause screen here, then the song notice and LoadSong below.
    // All of them drive the same animator, so a change to its states concerns all three.
    pause.blackFade = &fadeAnim;

    // --- the notice of a song that cannot start (under the fade) --------------------------
    GameObject &noticeCanvas = scene.CreateObject("Notice Canvas");
    noticeCanvas.AddComponent<Engine::Canvas>().sortingOrder = 90;
    noticeCanvas.AddComponent<Engine::RectTransform>().Stretch();
    // The component sits on the canvas and its panel is a child, so hiding the panel leaves the
    // component itself active.
    auto &notice = noticeCanvas.AddComponent<SongNotice>();
    GameObject &noticePlate = MenuWidgets::Node("Song Notice", &noticeCanvas.transform(),
                                                {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 260.0f});
    MenuWidgets::AddPlain(noticePlate, MenuWidgets::kPlate).raycastTarget = false;
    notice.panel = &noticePlate;
    notice.title = &Label("Title", &noticePlate.transform(), {0.5f, 1.0f}, {0.0f, -50.0f},
                          {840.0f, 60.0f}, "", 36, 4);
    notice.title->color = MenuWidgets::kAccent;
    notice.detail = &Label("Detail", &noticePlate.transform(), {0.5f, 0.5f}, {0.0f, -40.0f},
                           {840.0f, 150.0f}, "", 20, 4);
    notice.blackFade = &fadeAnim;

    // --- the driver and the input handler -----------------------------------------------
    GameObject &driverGo = scene.CreateObject("Song");
    auto &song = driverGo.AddComponent<LoadSong>();
    song.countdown = &countdown;
    // Both tracks start without a clip, because which song plays is not decided in this builder.
    // They are separate sources, so the voices can be changed without touching the instrumental,
    // and both belong to the music group.
    song.inst = &AddSource(driverGo, "Inst", nullptr);
    song.voices = &AddSource(driverGo, "Voices", nullptr);
    song.inst->group = Engine::AudioGroup::Music;
    song.voices->group = Engine::AudioGroup::Music;
    song.oopsSource = &AddSource(driverGo, "Oops", nullptr);
    song.noteMissClip = {Sound("sounds/miss1.ogg"), Sound("sounds/miss2.ogg"),
                         Sound("sounds/miss3.ogg")};
    song.startSound = Sound("sounds/start.ogg");
    // Player 1 comes first and player 2 second, so index 0 here means the right-hand group
    // although that group was built last.
    song.laneReceptors = {p1.lanes, p2.lanes};
    song.player1NotesAnimators = p1.animators;
    song.player2NotesAnimators = p2.animators;
    song.player1NotesSplashAnimators = p1.splashes;
    // The numbers are lanes and must follow kLaneNames, which supplies each template's picture and
    // name.
    song.leftArrow = NoteTemplate(0);
    song.downArrow = NoteTemplate(1);
    song.upArrow = NoteTemplate(2);
    song.rightArrow = NoteTemplate(3);
    song.holdNote = HoldTemplate();
    // Fills in the pictures that the shared hold template leaves out, a body and an end piece for
    // each lane.
    for (int lane = 0; lane < 4; ++lane) {
        const auto l = static_cast<std::size_t>(lane);
        song.holdNotes[l] = WorldSprite(std::string("ui/notes/hold-") + kLaneNames[lane] + ".png");
        song.holdNoteEnd[l] =
            WorldSprite(std::string("ui/notes/hold-end-") + kLaneNames[lane] + ".png");
    }
    song.blackFade = &fadeAnim;
    song.ratingObject = RatingTemplate();
    song.ratingAnchor = &ratingAnchor.transform();
    song.pauseScreen = Engine::Handle<GameObject>(&pauseGo);
    for (GameObject *l : layouts) {
        song.ControlType.push_back(Engine::Handle<GameObject>(l));
    }
    song.botMode = Engine::Handle<GameObject>(&bot);
    song.viewHalfHeight = camera.orthographicSize;
    // Runs after the elements have their final anchors and offsets, since it flips those values.
    // The receptors are absent because Place has already put them on the right side. The dialogue,
    // pause and notice layers keep their places, as does the replay mark.
    if (ScrollSettings::current().downscroll) {
        for (GameObject *element :
             {&health.gameObject(), &healthBar.scoreText->gameObject(),
              &healthBar.songText->gameObject(), &timeSlider.gameObject(), &bot}) {
            MirrorVertically(*element);
        }
    }
    // Hidden only now, after its entries and buttons are built and wired. LoadSong already holds a
    // handle to it, through which it can be shown.
    pauseGo.SetActive(false);

    // Added last, on the same object as LoadSong, so every field set above is in place by the time
    // this component exists.
    driverGo.AddComponent<Player>();
}

} // namespace Marrowbeat
