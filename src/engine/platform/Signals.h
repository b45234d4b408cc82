// SIGTERM and SIGINT end the game promptly, even when its main loop is stuck.
#pragma once

namespace Engine::Platform {

// Installs the handlers once (over SDL's own, which only queue a quit event that a stuck
// loop never reads). After a signal the main loop is asked to quit through
// TerminationSignal(); if it has not ended graceSeconds later, the process ends at once
// with status 128 + the signal. Whatever the atomic writer had not finished stays as it was.
void WatchTerminationSignals(double graceSeconds);

// The signal that asked the game to end, or 0.
int TerminationSignal();

} // namespace Engine::Platform
