// The eleven built-in stage scenes, loaded by name on top of the gameplay scene.
#pragma once

namespace Marrowbeat {

// Build indices 3 to 13, one per week, named as GlobalDataRudiv::stages names them.
void RegisterStageScenes();

} // namespace Marrowbeat
