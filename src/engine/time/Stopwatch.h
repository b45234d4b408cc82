// A millisecond stopwatch on the engine clock (start, stop, resume, restart, reset).
#pragma once

#include <cstdint>

namespace Engine {

class Stopwatch final {
public:
    Stopwatch() = default;

    // Starts, or resumes after Stop(), counting from where it stood.
    void Start();
    void Stop();
    // Zero and running.
    void Restart();
    // Zero and stopped.
    void Reset();
    bool IsRunning() const { return running_; }
    // Whole milliseconds counted so far.
    int64_t ElapsedMilliseconds() const;
    int64_t ElapsedTicks() const;
    double ElapsedSeconds() const;

    static Stopwatch StartNew() {
        Stopwatch s;
        s.Start();
        return s;
    }

private:
    bool running_ = false;
    int64_t startTicks_ = 0;
    int64_t accumulatedTicks_ = 0;
};

} // namespace Engine
