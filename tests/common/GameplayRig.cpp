/*
 * Writes song charts as JSON text and wires up a small scene in which note handling can be tested
 * without a stage. SetUp starts the engine, creates the objects, hands their raw pointers to the
 * song driver and runs one frame. A test then queues notes, starts the song and steps frames until
 * the stopwatch passes a chosen time. The pointers kept in the fixture refer to components of
 * scene objects, so they are for use only between SetUp and TearDown.
 */
#include "common/GameplayRig.h"

#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"

#include <sstream>

namespace MbTest {

using namespace Marrowbeat;

// Assembles the text by hand without escaping, so player2 must not contain quotes or backslashes.
// Note times use the stream's default six significant digits: 1234.567 is written as 1234.57.
std::string ChartJson(int bpm, int speed, const std::vector<ChartSection> &sections,
                      const std::string &player2) {
    std::ostringstream o;
    o << "{\"song\":{\"player2\":\"" << player2 << "\",\"player1\":\"bf\",\"speed\":" << speed
      << ",\"needsVoices\":true,\"sectionLengths\":[],\"song\":\"Test\",\"notes\":[";
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const ChartSection &sec = sections[s];
        // The comma goes before every element but the first, so an empty list still gives valid
        // JSON.
        o << (s ? "," : "") << "{\"mustHitSection\":" << (sec.mustHit ? "true" : "false")
          << ",\"typeOfSection\":0,\"lengthInSteps\":16,\"sectionNotes\":[";
        for (std::size_t i = 0; i < sec.notes.size(); ++i) {
            o << (i ? "," : "") << "[" << sec.notes[i].time << "," << sec.notes[i].type << ","
              << sec.notes[i].length << "]";
        }
        o << "]";
        // A positive changeBpm wins over changeWithoutBpm; the latter writes the flag with no
        // tempo beside it.
        if (sec.changeBpm > 0) {
            o << ",\"bpm\":" << sec.changeBpm << ",\"changeBPM\":true";
        } else if (sec.changeWithoutBpm) {
            o << ",\"changeBPM\":true";
        }
        o << "}";
    }
    o << "],\"bpm\":" << bpm << ",\"sections\":" << sections.size() << "}}";
    return o.str();
}

namespace {
// Both transition lists are empty, so setting Hit selects no other state through this data.
const char *kReceptorController = R"({"parameters":[{"name":"Hit","type":"bool","default":false}],
 "clips":[],"layers":[{"name":"Base","defaultState":"Normal",
 "states":[{"name":"Normal"},{"name":"Pressed"},{"name":"Hit"}],"transitions":[],
 "anyStateTransitions":[]}]})";
} // namespace

void GameplayRig::SetUp() {
    EngineFixture::SetUp();
    // These flags are static and outlive a test, so each run starts from known values.
    GlobalDataRudiv::ghostTapping = false;
    GlobalDataRudiv::isStoryMode = false;
    Player::demoMode = false;
    Player::playAsEnemy = false;
    Player::twoPlayers = false;

    auto controller = Engine::AnimatorController::Parse(kReceptorController, ".", "receptor.json");

    Engine::GameObject &cam = Engine::CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0.0f, 0.0f, -10.0f};
    cam.AddComponent<Engine::Camera>().orthographicSize = 5.0f;

    Engine::GameObject &driver = Engine::CreateObject("Song");
    song = &driver.AddComponent<LoadSong>();
    for (int side = 1; side <= 2; ++side) {
        for (int lane = 0; lane < 4; ++lane) {
            Engine::GameObject &rec = Engine::CreateObject("Receptor", &cam.transform());
            // Side 1 lanes sit at x = 2.2, 3.4, 4.6 and 5.8, side 2 lanes at -5.8 to -2.2. The
            // local z of 10 cancels the camera's -10, and y = 4.45 lies just under the top edge at
            // 5.
            rec.transform().localPosition = {(side == 1 ? 4.0f : -4.0f) + lane * 1.2f - 1.8f, 4.45f,
                                             10.0f};
            auto &anim = rec.AddComponent<Engine::Animator>();
            anim.runtimeAnimatorController = controller;
            (side == 1 ? p1Receptors : p2Receptors)[static_cast<std::size_t>(lane)] = &anim;
            Engine::Transform *t = &rec.transform();
            // Sides count from 1 but the array from 0, so side 1 fills row 0.
            song->laneReceptors[static_cast<std::size_t>(side - 1)]
                               [static_cast<std::size_t>(lane)] = t;
            if (side == 1) {
                auto &splash = Engine::CreateObject("Splash", t).AddComponent<Engine::Animator>();
                splash.runtimeAnimatorController = controller;
                splashes[static_cast<std::size_t>(lane)] = &splash;
            }
        }
    }
    for (std::size_t lane = 0; lane < 4; ++lane) {
        song->player1NotesAnimators[lane] = p1Receptors[lane];
        song->player2NotesAnimators[lane] = p2Receptors[lane];
        song->player1NotesSplashAnimators[lane] = splashes[lane];
    }
    Engine::Template note("Note", [](Engine::GameObject &go) { go.AddComponent<NoteObject>(); });
    song->leftArrow = note;
    song->downArrow = note;
    song->upArrow = note;
    song->rightArrow = note;
    song->holdNote = note;
    song->inst =
        &Engine::CreateObject("Inst", &driver.transform()).AddComponent<Engine::AudioSource>();
    song->voices =
        &Engine::CreateObject("Voices", &driver.transform()).AddComponent<Engine::AudioSource>();
    // Ten seconds of silence for the instrumental.
    song->musicClip = Engine::AudioClip::Create("inst", std::vector<float>(48000 * 2 * 10, 0.0f));
    song->vocalClip = Engine::AudioClip::Create("voices", std::vector<float>(48000 * 2 * 10, 0.0f));

    Engine::GameObject &hud = Engine::CreateObject("Health");
    health = &hud.AddComponent<HealthBar>();
    scoreText = &Engine::CreateObject("Score", &hud.transform()).AddComponent<Engine::Text>();
    health->scoreText = scoreText;

    player = &driver.AddComponent<Player>();
    // Runs after all wiring, so an override can already use song, player and health.
    BeforeFirstFrame();
    Step(1);
}

void GameplayRig::TearDown() {
    // Cleared here as well, so that demo mode does not leak into tests that do not use this rig.
    Player::demoMode = false;
    EngineFixture::TearDown();
}

// Any side other than 1 counts as player 2. The lane must be 0 to 3, as it indexes the lists
// unchecked, and notes are appended in call order, not sorted by strumTime.
NoteObject &GameplayRig::AddNote(int side, int lane, float strumTime, bool hold) {
    Engine::GameObject &go = Engine::CreateObject("Test Note");
    NoteObject &n = go.AddComponent<NoteObject>();
    n.dummyNote = false;
    n.mustHit = side == 1;
    n.type = lane;
    n.strumTime = strumTime;
    n.susNote = hold;
    n._scrollSpeed = -0.025f;
    (side == 1 ? song->player1NotesObjects
               : song->player2NotesObjects)[static_cast<std::size_t>(lane)]
        .push_back(&n);
    return n;
}

void GameplayRig::StartPlaying() {
    // The source needs its clip before Play.
    song->inst->clip = song->musicClip;
    song->inst->Play();
    song->songStarted = true;
    song->stopwatch.Start();
}

void GameplayRig::StepUntilStopwatch(long long ms) {
    // A reading equal to ms still runs another frame, so the stopwatch ends strictly past it. If
    // it was never started, the loop gives up after 10000 frames without reporting a failure.
    for (int i = 0; i < 10000 && song->stopwatch.ElapsedMilliseconds() <= ms; ++i) {
        Step(1);
    }
}

} // namespace MbTest
