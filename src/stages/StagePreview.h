// Shows a stage scene on its own: a camera, the first song's audio, beats and sung notes.
#pragma once

#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioSource;
} // namespace Engine

namespace Marrowbeat {

// Added by the stage builder only when no camera is up (the stage opened by itself rather
// than on top of the gameplay scene), so a stage can be checked without playing a song:
// the instrumental drives the song clock, and the chart's notes make the singers sing.
class StagePreview final : public Engine::Component {
public:
    struct Pose {
        double timeSeconds = 0.0;
        bool player = false; // bf sings it (else the opponent)
        int lane = 0;
    };

    // The poses of a chart: each note, by the singer whose side it is on.
    static std::vector<Pose> PosesOfChart(const std::string &chartJson);

    void Start() override;
    void Update() override;

private:
    Engine::AudioSource *inst_ = nullptr;
    Engine::AudioSource *voices_ = nullptr;
    std::vector<Pose> poses_;
    std::size_t nextPose_ = 0;
    bool started_ = false;
};

} // namespace Marrowbeat
