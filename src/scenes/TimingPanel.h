// The options' Timing sub-panel: the two offsets and the way to the Calibrate screen.
#pragma once

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace Marrowbeat {
Engine::GameObject &BuildTimingPanel(Engine::Transform &root);
} // namespace Marrowbeat
