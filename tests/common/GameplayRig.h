// A bare gameplay scene for tests: driver, input handler, health bar and receptors, no stage.
#pragma once

#include "common/EngineFixture.h"

#include <array>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class GameObject;
class Text;
} // namespace Engine

namespace Marrowbeat {
class HealthBar;
class LoadSong;
class NoteObject;
class Player;
} // namespace Marrowbeat

namespace MbTest {

struct ChartNote {
    double time;
    int type;
    double length;
};

struct ChartSection {
    bool mustHit;
    std::vector<ChartNote> notes;
    int changeBpm = 0; // a tempo to change to from this section; 0 for none
    bool changeWithoutBpm = false;
};

// Chart JSON text in the game's format.
std::string ChartJson(int bpm, int speed, const std::vector<ChartSection> &sections,
                      const std::string &player2 = "dad");

class GameplayRig : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Once the scene's objects are made, before its first frame starts them (settings the
    // driver and the input handler take as they start).
    virtual void BeforeFirstFrame() {}

    // A note in a lane list of the driver, due at `strumTime` ms of its stopwatch.
    Marrowbeat::NoteObject &AddNote(int side, int lane, float strumTime, bool hold = false);
    // The song as if its count-in had ended: the instrumental plays and the stopwatch runs.
    void StartPlaying();
    // The engine clock's frames until the driver's stopwatch has passed ms (bounded).
    void StepUntilStopwatch(long long ms);

    Marrowbeat::LoadSong *song = nullptr;
    Marrowbeat::Player *player = nullptr;
    Marrowbeat::HealthBar *health = nullptr;
    Engine::Text *scoreText = nullptr;
    std::array<Engine::Animator *, 4> p1Receptors{};
    std::array<Engine::Animator *, 4> p2Receptors{};
    std::array<Engine::Animator *, 4> splashes{};
};

} // namespace MbTest
