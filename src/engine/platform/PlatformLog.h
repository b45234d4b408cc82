// How the platform layer reports trouble it cannot return to a caller (a pad that will not
// open, a renderer that falls back to software): one line through a sink the engine installs.
#pragma once

#include <string_view>

namespace Engine::Platform {

enum class Severity { Info, Warning, Error };

// Called on whatever thread reports the line; the sink must be safe for that.
using LogSink = void (*)(Severity severity, std::string_view message);

// nullptr restores the default: lines go to standard error.
void SetLogSink(LogSink sink);
void Report(Severity severity, std::string_view message);

} // namespace Engine::Platform
