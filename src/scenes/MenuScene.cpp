// Builds the menu scene: title, main menu, story mode, freeplay and options panels.
#include "scenes/MenuScene.h"

#include "ads/BannerLoader.h"
#include "ads/IronSourceDemoScript.h"
#include "editors/ToolScenes.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"
#include "formats/WeekList.h"
#include "hud/TouchControls.h"
#include "menus/ControlOption.h"
#include "menus/FadeWith.h"
#include "menus/FreeplayMenu.h"
#include "menus/FreeplayReplays.h"
#include "menus/MainMenu.h"
#include "menus/MenuMenager.h"
#include "menus/NoteControlOption.h"
#include "menus/OptionsMenu.h"
#include "menus/PracticeSetup.h"
#include "menus/StoryMode.h"
#include "menus/TriggerWhitefade.h"
#include "menus/WeekData.h"
#include "menus/freeplayItem.h"
#include "mods/ModsList.h"
#include "scenes/OptionsPanels.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

using Engine::Color;
using Engine::GameObject;
using Engine::Handle;
using Engine::TextAnchor;
using Engine::Transform;
using Engine::Vec2;
using W = MenuWidgets;

namespace {

// Text alignments are kept as ints because W::AddText takes the anchor that way; layout groups
// take the TextAnchor value itself, so these constants don't fit there.
constexpr int kCenter = static_cast<int>(TextAnchor::MiddleCenter);
constexpr int kLeft = static_cast<int>(TextAnchor::MiddleLeft);
constexpr int kUpperLeft = static_cast<int>(TextAnchor::UpperLeft);
constexpr const char *kChooseHint = "Left / Right to choose, Return when done";

// For files opened in this file: sounds, the week table, the captions. Picture and animation paths
// go to the W helpers as they are, relative, so don't wrap those in Asset as well.
std::string Asset(const std::string &relative) {
    return Engine::Paths::Join(Engine::Paths::AssetsPath(), relative);
}

// Sets nothing but the clip. Looping, mixer group and play-on-awake stay at the component's
// defaults, and a caller that needs others sets them on the returned source, as BuildMenuScene
// does for the music.
Engine::AudioSource &AddSound(GameObject &object, const std::string &assetPath) {
    auto &source = object.AddComponent<Engine::AudioSource>();
    source.clip = Engine::AudioClip::Load(Asset(assetPath));
    return source;
}

// Makes a child object that carries one source and hands that source back through out, which is
// written without a check and so must not be null. The source belongs to the new object; the
// pointer is only for wiring it up.
GameObject &Sound(const std::string &name, Transform *parent, const std::string &assetPath,
                  Engine::AudioSource **out) {
    GameObject &object = Engine::CreateObject(name, parent);
    *out = &AddSound(object, assetPath);
    return object;
}

// A heading strip across the top of a panel.
void Header(Transform *panel, const std::string &title) {
    // The offset is half the height (44 of 88), so a strip placed by its centre ends flush with
    // the top edge. The title is 480 wide and centred 260 from the left, which starts its text 20
    // units in.
    GameObject &bar = W::Node("Header", panel, {0.5f, 1.0f}, {0, -44}, {1280, 88});
    W::AddPlain(bar, {0.05f, 0.03f, 0.08f, 0.92f});
    GameObject &text = W::Node("Header Title", &bar.transform(), {0.0f, 0.5f}, {260, 0}, {480, 80});
    W::AddText(text, title, 40, W::kAccent, kLeft).fontStyle = Engine::FontStyle::Bold;
}

// The week table of the built-in content.
using WeekEntry = WeekListEntry;

// Gives the weeks in file order, or an empty list when the file can't be read or parsed. Both
// failures are logged and neither leaves this function, so the story panel is still built, just
// without entries.
std::vector<WeekEntry> ReadWeeks() {
    const std::string path = Asset("weeks.json");
    std::string error;
    auto text = Engine::ReadFile(path, &error);
    if (!text) {
        Engine::Log::Error("story mode has no weeks: " + error);
        return {};
    }
    // Parse reports a malformed table by throwing. Without the catch, one bad weeks.json would end
    // the building of the whole menu scene.
    try {
        return WeekList::Parse(*text, path);
    } catch (const std::exception &e) {
        Engine::Log::Error(std::string("story mode cannot read its weeks: ") + e.what());
    }
    return {};
}

// On-screen arrows and confirm, so that every panel works by touch.
void NavButtons(Transform *panel, std::function<void()> up, std::function<void()> down,
                std::function<void()> ok) {
    // The three buttons stand in a column at the lower right, centred at heights 330, 210 and 80.
    // At 110 units tall they leave gaps of 10 and 20, so a larger size needs new offsets too. Each
    // callback is moved into its one button, and the labels are empty because the pictures show
    // the meaning.
    W::MakeButton("UpButton", panel, {1.0f, 0.0f}, {-90, 330}, {110, 110}, "", std::move(up),
                  "ui/pause/up.png");
    W::MakeButton("DownButton", panel, {1.0f, 0.0f}, {-90, 210}, {110, 110}, "", std::move(down),
                  "ui/pause/down.png");
    W::MakeButton("OkButton", panel, {1.0f, 0.0f}, {-90, 80}, {110, 110}, "", std::move(ok),
                  "ui/pause/ok.png");
}

// The click goes through a Handle, not the reference, and get() is tested before use, so a shell
// that no longer exists turns the click into nothing. A click is also dropped while the shell's
// IsClicked is set, which keeps Back from cutting into a choice already under way.
void BackButton(Transform *panel, MenuMenager &shell) {
    W::MakeButton("BackButton", panel, {0.0f, 0.0f}, {110, 56}, {180, 72}, "Back",
                  [h = Handle<MenuMenager>(&shell)] {
                      if (auto *s = h.get(); s != nullptr && !s->IsClicked)
                          s->clickBack();
                  });
}

// Children are drawn in the order they are made: background, logo, prompt, mod progress, intro
// card, white fade. The background is also the confirm button, so the logo, the prompt, the
// progress line, the card and the fade switch raycastTarget off to let a tap through to it. A new
// picture placed on top needs the same.
void BuildTitle(GameObject &panel, MenuMenager &shell, Engine::AudioSource &selectSound) {
    (void)selectSound;
    Transform *root = &panel.transform();
    GameObject &bg = W::Fill("TitleBackground", root);
    auto &bgImage = W::AddImage(bg, "ui/menu/title-bg.png");
    // A button needs a graphic to be hit, so the full-size background serves as its target and a
    // tap beside the logo or prompt confirms as well.
    auto &confirm = bg.AddComponent<Engine::Button>();
    confirm.targetGraphic = Handle<Engine::Graphic>(&bgImage);
    confirm.onClick.AddListener([h = Handle<MenuMenager>(&shell)] {
        if (auto *s = h.get())
            s->clickOk();
    });

    GameObject &logo = W::Node("Logo", root, {0.5f, 0.5f}, {0, 90}, {720, 400});
    W::AddImage(logo, "ui/menu/logo.png").raycastTarget = false;

    GameObject &prompt = W::Node("PressStart", root, {0.5f, 0.0f}, {0, 110}, {600, 80});
    W::AddImage(prompt, "ui/menu/press-start.png").raycastTarget = false;
    shell.startText = Handle<Engine::Animator>(&W::AddAnimator(prompt, "ui/menu/press-start.json"));

    // "Loading mods 12/100" while the mods load at start-up.
    GameObject &progress = W::Node("ModProgress", root, {0.5f, 0.0f}, {0, 40}, {600, 40});
    auto &progressText = W::AddText(progress, "", 26, W::kInk, kCenter);
    progressText.raycastTarget = false;
    shell.modProgress = Handle<Engine::Text>(&progressText);
    progress.SetActive(false);

    // Made after the logo and the prompt so that the card covers them. The captions are its
    // children and take the card as their FadeWith source, so the intro animation has to drive
    // just one graphic.
    GameObject &intro = W::Fill("Intro text", root);
    // The card starts hidden; its animation fades it in and out, the captions with it.
    auto &card = W::AddImage(intro, "ui/menu/intro.png", Color(1, 1, 1, 0));
    card.raycastTarget = false;
    auto &introAnimator = W::AddAnimator(intro, "ui/menu/intro.json");
    GameObject &top = W::Node("TopText", &intro.transform(), {0.5f, 0.5f}, {0, 130}, {1100, 90});
    auto &topText = W::AddText(top, "", 54, W::kInk, kCenter);
    topText.fontStyle = Engine::FontStyle::Bold;
    top.AddComponent<FadeWith>().source = Handle<Engine::Graphic>(&card);
    GameObject &bottom =
        W::Node("BottomText", &intro.transform(), {0.5f, 0.5f}, {0, -130}, {1100, 90});
    auto &bottomText = W::AddText(bottom, "", 44, W::kAccent, kCenter);
    bottom.AddComponent<FadeWith>().source = Handle<Engine::Graphic>(&card);

    // Comes after the intro so that the flash also covers the card and its captions. It starts
    // with alpha 0 and stays invisible until its animator changes that.
    GameObject &white = W::Fill("WhiteFade", root);
    W::AddImage(white, "ui/fade/white.png", Color(1, 1, 1, 0)).raycastTarget = false;
    auto &whiteAnimator = W::AddAnimator(white, "ui/fade/white.json");
    shell.whiteFade = Handle<Engine::Animator>(&whiteAnimator);

    // Ties the intro together: it gets the card's animator, both caption texts and the white fade.
    // The fade's animator is shared with the shell, so a change to its states affects both users.
    auto &caption = panel.AddComponent<TriggerWhitefade>();
    caption.whiteFade = Handle<Engine::Animator>(&whiteAnimator);
    caption.topText = Handle<Engine::Text>(&topText);
    caption.BottomText = Handle<Engine::Text>(&bottomText);
    caption.animator = Handle<Engine::Animator>(&introAnimator);
    // A missing captions file costs only the captions: introText keeps its default, a warning is
    // logged and the rest of the title works on.
    if (auto captions = Engine::ReadFile(Asset("captions.txt")))
        caption.introText = *captions;
    else
        Engine::Log::Warning("the title captions are missing: " + Asset("captions.txt"));
}

// Touch and keyboard meet in the MainMenu component: a tapped entry writes its index to
// selectedMenu and calls clickOk, so there is one path for confirming. The quit question is built
// last because it has to lie over the entries, the arrows and the banner.
void BuildMainMenu(GameObject &panel, MenuMenager &shell, Engine::AudioSource &scroll) {
    Transform *root = &panel.transform();
    GameObject &bg = W::Fill("MenuBackground", root);
    W::AddImage(bg, "ui/menu/menu-bg.png").raycastTarget = false;
    auto &bgAnimator = W::AddAnimator(bg, "ui/menu/menu-bg.json");
    shell.background = Handle<Engine::Animator>(&bgAnimator);

    // Added before the entries, since the loop below writes their animators into its fields and
    // the click callbacks hold a handle to it.
    auto &list = panel.AddComponent<MainMenu>();
    list.menuMenager = Handle<MenuMenager>(&shell);
    list.bgAnimator = Handle<Engine::Animator>(&bgAnimator);
    list.scrollMenu = Handle<Engine::AudioSource>(&scroll);
    shell.mainMenuScript = Handle<MainMenu>(&list);

    // The position in these four arrays is also the value stored in selectedMenu: 0 story, 1
    // freeplay, 2 options. Reordering one array means reordering all of them and whatever MainMenu
    // does with the index.
    const char *names[3] = {"Story", "Freeplay", "Options"};
    const char *controllers[3] = {"ui/menu/story.json", "ui/menu/freeplay.json",
                                  "ui/menu/options.json"};
    // Pointers to the fields let a single loop fill both owners. The list and the shell end up
    // with handles to the same animator for each entry.
    Handle<Engine::Animator> *listFields[3] = {&list.storyButton, &list.freeplayButton,
                                               &list.optionsButton};
    Handle<Engine::Animator> *shellFields[3] = {&shell.storyButton, &shell.freeplayButton,
                                                &shell.optionsButton};
    for (int i = 0; i < 3; ++i) {
        // Entries are 150 units apart around the centre: i = 0 gives 150, i = 1 gives 0 and i = 2
        // gives -150. At 120 units tall they leave 30 between them.
        GameObject &entry = W::Node(std::string(names[i]) + "Button", root, {0.5f, 0.5f},
                                    {0, 150.0f - 150.0f * static_cast<float>(i)}, {480, 120});
        auto &image = entry.AddComponent<Engine::Image>();
        auto &animator = W::AddAnimator(entry, controllers[i]);
        *listFields[i] = Handle<Engine::Animator>(&animator);
        *shellFields[i] = Handle<Engine::Animator>(&animator);
        // A tap on an entry selects it and confirms it, as Return does.
        auto &button = entry.AddComponent<Engine::Button>();
        button.targetGraphic = Handle<Engine::Graphic>(&image);
        // The index is captured by value because the loop variable is gone by the time of the
        // click. selectedMenu must be written first: clickOk takes no argument and would otherwise
        // confirm the entry selected before the tap.
        button.onClick.AddListener([h = Handle<MainMenu>(&list), i] {
            if (auto *m = h.get()) {
                m->selectedMenu = i;
                m->clickOk();
            }
        });
    }
    ToolScenes::AddMainMenuEntry(root);
    // The mods list entry and Exit, side by side below the three.
    auto &mods = W::MakeButton("ModsButton", root, {0.5f, 0.5f}, {-160, -270}, {300, 72}, "Mods",
                               [h = Handle<MainMenu>(&list)] {
                                   if (auto *m = h.get()) {
                                       // Index 3 follows the three entries of the loop, so a
                                       // fourth entry there would collide with this one.
                                       m->selectedMenu = 3;
                                       m->clickOk();
                                   }
                               });
    // Mods and Exit are plain buttons without an animator, so the list gets their images instead.
    // MakeButton returns the Button, hence the lookup on its object.
    list.modsButton = Handle<Engine::Image>(mods.gameObject().GetComponent<Engine::Image>());
    auto &exit = W::MakeButton("ExitButton", root, {0.5f, 0.5f}, {160, -270}, {300, 72}, "Exit",
                               [h = Handle<MainMenu>(&list)] {
                                   if (auto *m = h.get()) {
                                       m->selectedMenu = MainMenu::kExitEntry;
                                       m->clickOk();
                                   }
                               });
    list.exitButton = Handle<Engine::Image>(exit.gameObject().GetComponent<Engine::Image>());
    const Handle<MainMenu> h(&list);
    NavButtons(
        root,
        [h] {
            if (auto *m = h.get())
                m->clickUp();
        },
        [h] {
            if (auto *m = h.get())
                m->clickDown();
        },
        [h] {
            if (auto *m = h.get())
                m->clickOk();
        });
    // The remote banner, under the menu entries.
    BannerLoader::Build(root);

    // Escape's question, over everything of the panel.
    GameObject &ask = W::Fill("QuitAsk", root);
    W::AddPlain(ask, Color(0.0f, 0.0f, 0.0f, 0.6f));
    GameObject &plate = W::Node("QuitPlate", &ask.transform(), {0.5f, 0.5f}, {0, 0}, {640, 260});
    W::AddPlain(plate, Color(W::kPlate.r, W::kPlate.g, W::kPlate.b, 1.0f)).raycastTarget = false;
    GameObject &question =
        W::Node("Question", &plate.transform(), {0.5f, 1.0f}, {0, -60}, {600, 60});
    W::AddText(question, "Quit Marrowbeat?", 44, W::kAccent, kCenter).raycastTarget = false;
    GameObject &keys = W::Node("Keys", &plate.transform(), {0.5f, 0.5f}, {0, -10}, {600, 40});
    W::AddText(keys, "Return quits, Escape stays", 26, W::kInk, kCenter).raycastTarget = false;
    // Quitting needs nothing from the menu, so this callback captures nothing. Stay goes through
    // AskToQuit instead of hiding the object here, which leaves the question in the hands of the
    // MainMenu component.
    auto &yes = W::MakeButton("QuitYes", &plate.transform(), {0.5f, 0.0f}, {-120, 56}, {200, 64},
                              "Quit", [] { Engine::Application::Quit(0); });
    auto &no = W::MakeButton("QuitNo", &plate.transform(), {0.5f, 0.0f}, {120, 56}, {200, 64},
                             "Stay", [h = Handle<MainMenu>(&list)] {
                                 if (auto *m = h.get())
                                     m->AskToQuit(false);
                             });
    // Lighter than the plate they stand on.
    for (Engine::Button *button : {&yes, &no}) {
        if (auto *image = button->GetComponent<Engine::Image>())
            image->color = Color(0.36f, 0.29f, 0.50f, 1.0f);
    }
    // The handle is stored before the question is hidden; it is what lets the list bring the
    // inactive object back.
    list.quitAsk = Handle<GameObject>(&ask);
    ask.SetActive(false);
}

// Fills the panel from back to front: background, highlight frame, week entries, then the top line
// and the band that hide entries scrolled past, and last the controls. The StoryMode component
// comes first because each later part is stored in one of its fields. The fade and the scroll
// sound belong to the scene and are shared with other panels.
void BuildStoryMode(GameObject &panel, MenuMenager &shell, Engine::Animator &fade,
                    Engine::AudioSource &scroll) {
    Transform *root = &panel.transform();
    W::AddImage(W::Fill("StoryBackground", root), "ui/menu/story-bg.png").raycastTarget = false;
    auto &story = panel.AddComponent<StoryMode>();
    story.blackFade = Handle<Engine::Animator>(&fade);
    story.scrollSound = Handle<Engine::AudioSource>(&scroll);

    // The week list: the selected week's banner sits in the highlight frame, right under
    // the band; one entry is 190 units (a 100-unit banner and 90 of spacing). Weeks
    // scrolled past go under the band, which is drawn after them.
    GameObject &frame = W::Node("WeekHighlight", root, {0.5f, 0.0f}, {-60, 250}, {600, 124});
    W::AddPlain(frame, Color(0.98f, 0.80f, 0.36f, 0.35f)).raycastTarget = false;
    // The area is 300 tall and centred at 150, so its top edge is at 300. The first 100-unit
    // banner then fills 300 down to 200 with its centre at 250, exactly the centre of the
    // highlight frame, which shows 12 units above and below it. Move the two together.
    GameObject &listArea = W::Node("Weeks", root, {0.5f, 0.0f}, {-60, 150}, {560, 300});
    auto &layout = listArea.AddComponent<Engine::VerticalLayoutGroup>();
    layout.spacing = 90;
    layout.childAlignment = TextAnchor::UpperCenter;
    story.weeksLayout = Handle<Engine::VerticalLayoutGroup>(&layout);
    const auto weeks = ReadWeeks();
    for (size_t i = 0; i < weeks.size(); ++i) {
        const WeekEntry &w = weeks[i];
        // The zero offset is only a placeholder, since the layout group places the entries.
        GameObject &entry = W::Node("Week" + std::to_string(i), &listArea.transform(), {0.5f, 1.0f},
                                    {0, 0}, {560, 100});
        // A week without a preview of its own falls back to a picture numbered by its place in the
        // list, counted from 0: the third week uses ui/weeks/week2.png. Reordering weeks.json
        // therefore changes which fallback a week gets.
        W::AddImage(entry,
                    w.preview.empty() ? "ui/weeks/week" + std::to_string(i) + ".png" : w.preview)
            .raycastTarget = false;
        // The parsed list is local to this function, so everything story mode needs later about a
        // week has to be put into its component here.
        auto &data = entry.AddComponent<WeekData>();
        data.weekName = w.name;
        data.songsPath = w.songsPath;
        data.tracks = w.songs;
        // Both lists grow by one in the same pass, so one index finds the data and the object of
        // the same week. An entry added to only one of them would shift all that follow.
        story.weeks.push_back(Handle<WeekData>(&data));
        story.weekObject.push_back(Handle<GameObject>(&entry));
    }

    // The top line (score, week title) and the band with the opponent preview.
    GameObject &top = W::Node("StoryTop", root, {0.5f, 1.0f}, {0, -28}, {1280, 56});
    W::AddPlain(top, Color(0.05f, 0.03f, 0.08f, 1.0f)).raycastTarget = false;
    GameObject &score = W::Node("WeekScore", &top.transform(), {0.0f, 0.5f}, {260, 0}, {480, 50});
    story.weekScore = Handle<Engine::Text>(&W::AddText(score, "SCORE: 0", 32, W::kInk, kLeft));
    GameObject &title = W::Node("WeekName", &top.transform(), {1.0f, 0.5f}, {-260, 0}, {480, 50});
    story.weekName = Handle<Engine::Text>(&W::AddText(title, "", 32, Color(0.8f, 0.78f, 0.75f, 1),
                                                      static_cast<int>(TextAnchor::MiddleRight)));
    // With its centre 206 below the top and a height of 300, the band runs from 56 to 356,
    // starting right where the 56-unit top line ends. No gap is left for a scrolled week to show
    // through.
    GameObject &band = W::Node("StoryBand", root, {0.5f, 1.0f}, {0, -206}, {1280, 300});
    W::AddPlain(band, Color(0.93f, 0.72f, 0.30f, 1.0f)).raycastTarget = false;
    GameObject &preview = W::Node("Opponent", &band.transform(), {0.5f, 0.5f}, {0, 0}, {290, 290});
    auto &previewImage = preview.AddComponent<Engine::Image>();
    previewImage.raycastTarget = false;
    // Keeps opponents of differing proportions undistorted inside the square box of 290 units.
    previewImage.preserveAspect = true;
    auto &opponent = W::AddAnimator(preview, "ui/weeks/preview.json");
    story.oponenent = Handle<Engine::Animator>(&opponent);

    GameObject &tracksTitle = W::Node("TracksTitle", root, {0.0f, 0.0f}, {170, 270}, {280, 50});
    W::AddText(tracksTitle, "TRACKS", 34, Color(0.55f, 0.08f, 0.28f, 1), kCenter).fontStyle =
        Engine::FontStyle::Bold;
    GameObject &tracks = W::Node("WeekTracks", root, {0.0f, 0.0f}, {170, 200}, {300, 90});
    auto &tracksText = W::AddText(tracks, "", 26, Color(0.55f, 0.08f, 0.28f, 1), kCenter);
    story.weekTracks = Handle<Engine::Text>(&tracksText);

    // Stands at the band's own height and is made after it, otherwise the band would cover it. No
    // sprite is set yet; the pictures go into the component's arrays below.
    GameObject &difficulty = W::Node("Difficulty", root, {1.0f, 1.0f}, {-240, -206}, {300, 80});
    story.difficultyImage = Handle<Engine::Image>(&difficulty.AddComponent<Engine::Image>());
    const char *files[3] = {"ui/difficulty/easy.png", "ui/difficulty/normal.png",
                            "ui/difficulty/hard.png"};
    // Sizes run parallel to the files, index for index. The normal picture is wider than the other
    // two, so a change of difficulty has to change the size along with the sprite or the picture
    // would be stretched.
    const Vec2 sizes[3] = {{240, 80}, {300, 80}, {240, 80}};
    for (size_t i = 0; i < 3; ++i) {
        story.difficulties[i] = W::LoadSprite(files[i]);
        story.spriteSizes[i] = sizes[i];
    }
    const Handle<StoryMode> h(&story);
    // The arrows are centred 180 units to either side of the picture. The widest one, 300 units,
    // reaches 150 from its centre and an arrow's inner edge also lies at 180 - 30 = 150, so a
    // wider picture would run under them.
    W::MakeButton(
        "DifficultyLeft", root, {1.0f, 1.0f}, {-420, -206}, {60, 80}, "",
        [h] {
            if (auto *s = h.get())
                s->clickLeft();
        },
        "ui/difficulty/arrow-left.png");
    W::MakeButton(
        "DifficultyRight", root, {1.0f, 1.0f}, {-60, -206}, {60, 80}, "",
        [h] {
            if (auto *s = h.get())
                s->clickRight();
        },
        "ui/difficulty/arrow-right.png");
    NavButtons(
        root,
        [h] {
            if (auto *s = h.get())
                s->clickUp();
        },
        [h] {
            if (auto *s = h.get())
                s->clickDown();
        },
        [h] {
            if (auto *s = h.get())
                s->clickOK();
        });
    BackButton(root, shell);
}

// Builds the frame of the song list, not the songs: the component gets a container, a layout group
// and a template for its entries. The helpers for practice and replays take the finished
// component, so they come after it has been added, and replays go last to lie on top.
void BuildFreeplay(GameObject &panel, MenuMenager &shell, Engine::Animator &fade,
                   Engine::AudioSource &scroll) {
    Transform *root = &panel.transform();
    auto &bgImage = W::AddImage(W::Fill("FreeplayBackground", root), "ui/menu/freeplay-bg.png");
    bgImage.raycastTarget = false;
    auto &freeplay = panel.AddComponent<FreeplayMenu>();
    freeplay.blackFade = Handle<Engine::Animator>(&fade);
    freeplay.scrollSound = Handle<Engine::AudioSource>(&scroll);
    freeplay.background = Handle<Engine::Image>(&bgImage);

    // The selected entry sits at the marker; entries are 208 units apart (a 120-unit
    // label and 88 of spacing).
    GameObject &marker = W::Node("SongHighlight", root, {0.0f, 0.5f}, {380, 0}, {660, 130});
    W::AddPlain(marker, Color(0.0f, 0.0f, 0.0f, 0.35f)).raycastTarget = false;
    // The top padding puts the first song on the marker: 720 units centred at -5 give a top edge
    // of 355, less 295 of padding is 60, and a 120-unit entry then spans 60 to -60 around the
    // marker's centre at 0. Changing the height, offset or padding alone breaks this.
    GameObject &contents = W::Node("Contents", root, {0.0f, 0.5f}, {380, -5}, {660, 720});
    auto &layout = contents.AddComponent<Engine::VerticalLayoutGroup>();
    layout.spacing = 88;
    layout.padding.top = 295;
    layout.childAlignment = TextAnchor::UpperCenter;
    freeplay.contents = Handle<GameObject>(&contents);
    freeplay.layoutGroup = Handle<Engine::VerticalLayoutGroup>(&layout);
    // Entries are made from this callback, possibly after this function has returned, so it
    // captures nothing and works only on the object it is given.
    freeplay.item = Engine::Template("FreeplayEntry", [](GameObject &entry) {
        auto &rect = entry.AddComponent<Engine::RectTransform>();
        // Both anchors are the same point, so the entry doesn't stretch with its parent and
        // sizeDelta is its full size. The height of 120 is part of the 208-unit step between
        // songs.
        rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        rect.sizeDelta = {640, 120};
        auto &label = W::AddText(entry, "", 56, W::kInk, kCenter);
        label.fontStyle = Engine::FontStyle::Bold;
        // A long title stays on one line; wrapped, it would outgrow the fixed height and run into
        // its neighbours.
        label.wrap = false;
        // The label is the only graphic of an entry, so it has to be the one that catches taps.
        label.raycastTarget = true;
        auto &item = entry.AddComponent<freeplayItem>();
        item.text = Handle<Engine::Text>(&label);
    });

    GameObject &statsPlate = W::Node("StatsPlate", root, {1.0f, 0.5f}, {-370, 40}, {400, 420});
    W::AddPlain(statsPlate, W::kPlate).raycastTarget = false;
    // Leaves a margin of 20 units at the sides and 15 above and below inside the 400 by 420 plate.
    // The text is anchored to the upper left so that extra lines grow downwards.
    GameObject &stats = W::Node("Stats", &statsPlate.transform(), {0.5f, 0.5f}, {0, 0}, {360, 390});
    freeplay.stats =
        Handle<Engine::Text>(&W::AddText(stats, "Stats:\n\nNo plays yet", 28, W::kInk, kUpperLeft));

    auto &bot = W::MakeToggle("BotPlay", root, {1.0f, 0.0f}, {-540, 60}, "Bot play (Space / Y)");
    freeplay.myToggle = Handle<Engine::Toggle>(&bot);
    // P: practise the selected song.
    PracticeSetup::Build(panel, freeplay);

    GameObject &difficultyLabel =
        W::Node("DifficultyLabel", root, {1.0f, 0.5f}, {-370, -210}, {260, 60});
    W::AddText(difficultyLabel, "Difficulty", 28, W::kInk, kCenter);
    const Handle<FreeplayMenu> h(&freeplay);
    // The arrows are 170 units from the label's centre. Half the label is 130 and half an arrow
    // 30, which leaves 10 between them.
    W::MakeButton(
        "DifficultyLeft", root, {1.0f, 0.5f}, {-540, -210}, {60, 80}, "",
        [h] {
            if (auto *f = h.get())
                f->ClickLeft();
        },
        "ui/difficulty/arrow-left.png");
    W::MakeButton(
        "DifficultyRight", root, {1.0f, 0.5f}, {-200, -210}, {60, 80}, "",
        [h] {
            if (auto *f = h.get())
                f->ClickRight();
        },
        "ui/difficulty/arrow-right.png");
    NavButtons(
        root,
        [h] {
            if (auto *f = h.get())
                f->ClickUp();
        },
        [h] {
            if (auto *f = h.get())
                f->ClickDown();
        },
        [h] {
            if (auto *f = h.get())
                f->ClickOk();
        });
    // Made after the song list so that titles scrolled upwards pass beneath the strip.
    Header(root, "FREEPLAY");
    BackButton(root, shell);
    // Last, so that its list lies over everything of the panel.
    FreeplayReplays::Build(*root, freeplay);
}

// Rows and sub-panels are matched by index: entry n of PanelObject belongs to entry n of
// TextObject, and a row without a panel still needs an empty slot. The order of the pushes below
// is therefore part of the behaviour.
void BuildOptions(GameObject &panel, MenuMenager &shell, Engine::AudioSource &scroll) {
    (void)scroll;
    Transform *root = &panel.transform();
    W::AddImage(W::Fill("OptionsBackground", root), "ui/menu/options-bg.png").raycastTarget = false;
    // The options use a source of their own on the panel and not the shared scroll source, which
    // is why that parameter stays unused.
    auto &panelAudio = AddSound(panel, "sounds/scroll.ogg");
    auto &options = panel.AddComponent<OptionsMenu>();
    options.scrolAudio = Handle<Engine::AudioSource>(&panelAudio);

    const char *labels[3] = {"Controls", "Note layout", "Ghost tapping"};
    for (int i = 0; i < 3; ++i) {
        // Rows start 130 apart, at 130, 0 and -130.
        GameObject &entry = W::Node(std::string("Option") + labels[i], root, {0.5f, 0.5f},
                                    {-60, 130.0f - 130.0f * static_cast<float>(i)}, {520, 90});
        W::AddText(entry, labels[i], 52, W::kInk, kCenter).fontStyle = Engine::FontStyle::Bold;
        options.TextObject.push_back(Handle<GameObject>(&entry));
    }
    // At height -130 the toggle sits beside the third row, whose text already names it, hence the
    // empty label.
    auto &ghost = W::MakeToggle("GhostTapping", root, {0.5f, 0.5f}, {280, -130}, "");
    options.myToggle = Handle<Engine::Toggle>(&ghost);

    const Handle<OptionsMenu> h(&options);
    NavButtons(
        root,
        [h] {
            if (auto *o = h.get())
                o->UpButton();
        },
        [h] {
            if (auto *o = h.get())
                o->DownButton();
        },
        [h] {
            if (auto *o = h.get())
                o->OkButton();
        });
    Header(root, "OPTIONS");
    BackButton(root, shell);

    // Sub-panel 0: the on-screen control layout.
    GameObject &controls = W::SubPanel(root, "ControlsPanel", "Touch controls", kChooseHint);
    // The chosen layout shows in songs from the first touch on, until a key is pressed.
    auto &controlOption = controls.AddComponent<ControlOption>();
    GameObject &controlName =
        W::Node("ControlName", &controls.transform(), {0.5f, 1.0f}, {0, -190}, {600, 60});
    controlOption.showText =
        Handle<Engine::Text>(&W::AddText(controlName, "", 38, W::kInk, kCenter));
    // One name and one preview are added per layout, so the same index picks both. The previews
    // all lie on the same spot and none is hidden here; choosing the visible one is left to
    // ControlOption, which holds their handles.
    for (int i = 0; i < TouchControls::LayoutCount(); ++i) {
        controlOption.controlTExt.push_back(TouchControls::LayoutName(i));
        GameObject &preview = W::Node("ControlPreview" + std::to_string(i), &controls.transform(),
                                      {0.5f, 0.5f}, {0, -60}, {640, 360});
        W::AddPlain(preview, Color(0.2f, 0.16f, 0.26f, 1));
        TouchControls::BuildPreview(i, preview.transform());
        controlOption.controlObject.push_back(Handle<GameObject>(&preview));
    }
    // "Off": no lane buttons in songs, even after a touch.
    controlOption.controlTExt.push_back(TouchControls::kOffName);
    GameObject &offPreview =
        W::Node("ControlPreviewOff", &controls.transform(), {0.5f, 0.5f}, {0, -60}, {640, 360});
    W::AddPlain(offPreview, Color(0.2f, 0.16f, 0.26f, 1));
    W::AddText(W::Fill("OffText", &offPreview.transform()), "No on-screen lane buttons", 30,
               W::kInk, kCenter);
    controlOption.controlObject.push_back(Handle<GameObject>(&offPreview));
    const Handle<ControlOption> hc(&controlOption);
    W::MakeButton(
        "ControlLeft", &controls.transform(), {0.5f, 1.0f}, {-360, -190}, {60, 80}, "",
        [hc] {
            if (auto *c = hc.get())
                c->leftBtn();
        },
        "ui/difficulty/arrow-left.png");
    W::MakeButton(
        "ControlRight", &controls.transform(), {0.5f, 1.0f}, {360, -190}, {60, 80}, "",
        [hc] {
            if (auto *c = hc.get())
                c->rightBtn();
        },
        "ui/difficulty/arrow-right.png");
    // Hidden once it is complete, so the options open on their rows. The push makes it the panel
    // of row 0.
    controls.SetActive(false);
    options.PanelObject.push_back(Handle<GameObject>(&controls));

    // Sub-panel 1: where the note lanes stand, and playing the opponent's side.
    GameObject &notes = W::SubPanel(root, "NotesPanel", "Note layout", kChooseHint);
    auto &noteOption = notes.AddComponent<NoteControlOption>();
    GameObject &noteName =
        W::Node("NoteName", &notes.transform(), {0.5f, 1.0f}, {0, -190}, {600, 60});
    noteOption.showText = Handle<Engine::Text>(&W::AddText(noteName, "", 38, W::kInk, kCenter));
    // Same pairing of name and preview by index as for the touch controls, but without an extra
    // "Off" entry: the lanes always have some place.
    for (int i = 0; i < TouchControls::NoteLayoutCount(); ++i) {
        noteOption.NoteTExt.push_back(TouchControls::NoteLayoutName(i));
        GameObject &preview = W::Node("NotePreview" + std::to_string(i), &notes.transform(),
                                      {0.5f, 0.5f}, {0, -20}, {768, 260});
        W::AddPlain(preview, Color(0.2f, 0.16f, 0.26f, 1));
        TouchControls::BuildNotePreview(i, preview.transform());
        noteOption.controlObject.push_back(Handle<GameObject>(&preview));
    }
    const Handle<NoteControlOption> hn(&noteOption);
    W::MakeButton(
        "NoteLeft", &notes.transform(), {0.5f, 1.0f}, {-360, -190}, {60, 80}, "",
        [hn] {
            if (auto *n = hn.get())
                n->leftBtn();
        },
        "ui/difficulty/arrow-left.png");
    W::MakeButton(
        "NoteRight", &notes.transform(), {0.5f, 1.0f}, {360, -190}, {60, 80}, "",
        [hn] {
            if (auto *n = hn.get())
                n->rightBtn();
        },
        "ui/difficulty/arrow-right.png");
    auto &enemy = W::MakeToggle("PlayAsOpponent", &notes.transform(), {0.5f, 0.0f}, {-200, 130},
                                "Play as the opponent (Space / Y)");
    noteOption.myToggle = Handle<Engine::Toggle>(&enemy);
    notes.SetActive(false);
    // Has to come after the controls panel to become the panel of row 1.
    options.PanelObject.push_back(Handle<GameObject>(&notes));
    // Ghost tapping has no sub-panel; the rows after it have theirs.
    options.PanelObject.emplace_back();
    // At this point both lists hold three entries, so a row and its panel added together land at
    // index 3 in each. Calling this any earlier would shift the pairs.
    BuildMoreOptions(options, *root);
    // Comes last so that it works on the full set of rows, including those added just before.
    LayOutOptionRows(options);
}

} // namespace

// Works in three passes: first the shared objects (camera, events, sounds, canvas, shell), then
// the empty panels and the fade, then the contents of each panel. The builders store handles in
// the shell and in their own components, and from then on the menu runs through those. The decode
// guard is a local at the top so that it spans the image loads of all builders.
void BuildMenuScene(Engine::Scene &scene) {
    // The images decode on worker threads, the title's first (it is built first); the first
    // frame waits only for what it shows, the hidden panels' images come meanwhile.
    Engine::Texture::ParallelDecodes decodes(Engine::Texture::ParallelDecodes::AtEnd::GoOn);
    // The ad objects live from the first menu on, so the first interstitial can be ready
    // by the time the main menu shows.
    IronSourceDemoScript::Get();
    Engine::Camera::AddMain(scene);

    GameObject &events = scene.CreateObject("EventSystem");
    // The panels read the arrow keys and Return themselves; the event system only
    // delivers pointers.
    events.AddComponent<Engine::EventSystem>().sendNavigationEvents = false;

    GameObject &audio = scene.CreateObject("MenuAudio");
    // Each pointer is null until its Sound call has run, so the music settings and the shell
    // wiring must stay below those calls.
    Engine::AudioSource *music = nullptr;
    Engine::AudioSource *select = nullptr;
    Engine::AudioSource *back = nullptr;
    Engine::AudioSource *scroll = nullptr;
    Sound("MenuMusic", &audio.transform(), "music/menu.ogg", &music);
    // Only the music loops, belongs to the music group and starts by itself; the three effects
    // keep the defaults and sound when something plays them.
    music->loop = true;
    music->group = Engine::AudioGroup::Music;
    music->playOnAwake = true;
    Sound("SelectSound", &audio.transform(), "sounds/select.ogg", &select);
    Sound("BackSound", &audio.transform(), "sounds/back.ogg", &back);
    Sound("ScrollSound", &audio.transform(), "sounds/scroll.ogg", &scroll);

    GameObject &canvasObject = scene.CreateObject("MenuCanvas");
    canvasObject.AddComponent<Engine::Canvas>();
    // Stretched over the whole canvas, because the panels are filled into this rectangle.
    canvasObject.AddComponent<Engine::RectTransform>().Stretch();
    Transform *canvas = &canvasObject.transform();

    // The shell has an object of its own outside the canvas, so hiding a panel can't switch off
    // the component that manages the panels.
    GameObject &shellObject = scene.CreateObject("MenuMenager");
    auto &shell = shellObject.AddComponent<MenuMenager>();
    shell.song = Handle<Engine::AudioSource>(music);
    shell.selectSound = Handle<Engine::AudioSource>(select);
    shell.backSound = Handle<Engine::AudioSource>(back);

    // The order of these siblings decides what is drawn over what. They are created empty here so
    // that the fade can follow them; their contents come later but as children of the panels, and
    // so still lie beneath the fade.
    GameObject &startMenu = W::Fill("StartMenu", canvas);
    GameObject &mainMenu = W::Fill("MainMenu", canvas);
    GameObject &storyMenu = W::Fill("StoryModeMenu", canvas);
    GameObject &freeplayMenu = W::Fill("FreeplayMenu", canvas);
    GameObject &optionsMenu = W::Fill("OptionsMenu", canvas);
    GameObject &modsMenu = W::Fill("ModsMenu", canvas);

    // The fade covers every panel, so it is built last (drawn on top).
    GameObject &fadeObject = W::Fill("BlackFade", canvas);
    // Fully transparent at the start and no raycast target; otherwise this unseen picture, lying
    // over everything, would swallow each tap meant for a panel.
    W::AddImage(fadeObject, "ui/fade/black.png", Color(0, 0, 0, 0)).raycastTarget = false;
    auto &fade = W::AddAnimator(fadeObject, "ui/fade/black.json");
    shell.blackFade = Handle<Engine::Animator>(&fade);

    // The shell and the fade must exist by now, as the builders keep handles to them. Keep the
    // title first: its images are then the first to be queued for decoding.
    BuildTitle(startMenu, shell, *select);
    BuildMainMenu(mainMenu, shell, *scroll);
    BuildStoryMode(storyMenu, shell, fade, *scroll);
    BuildFreeplay(freeplayMenu, shell, fade, *scroll);
    BuildOptions(optionsMenu, shell, *scroll);
    ModsList::Build(modsMenu, shell, scroll);

    // The shell gets the panels only after all are filled. This function hides none of them
    // itself; which one is visible is up to the shell.
    shell.startMenu = Handle<GameObject>(&startMenu);
    shell.mainMenu = Handle<GameObject>(&mainMenu);
    shell.storymodeMenu = Handle<GameObject>(&storyMenu);
    shell.freeplayMenu = Handle<GameObject>(&freeplayMenu);
    shell.optionsMenu = Handle<GameObject>(&optionsMenu);
    shell.modsMenu = Handle<GameObject>(&modsMenu);
}

} // namespace Marrowbeat
