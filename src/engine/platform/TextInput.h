// Switches the platform's text input (and the on-screen keyboard on phones) on and off.
#pragma once

namespace Engine::Platform {

class TextInput final {
public:
    static void Start();
    static void Stop();
};

} // namespace Engine::Platform
