// The game's key-code numbering, shared by keyboard, gamepads, scripts and stored bindings.
#pragma once

#include "engine/platform/KeyCodes.h"

namespace Engine {

// Letters and digits are their lower-case ASCII codes ('a' is 97, '0' is 48); punctuation
// keys are their ASCII codes too. Codes stay below KeyCode::Count.
namespace KeyCode = Platform::KeyCode;

} // namespace Engine
