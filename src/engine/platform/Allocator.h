// How the C library's allocator hands memory back to the system.
#pragma once

namespace Engine::Platform {

// Big blocks (decoded images, audio, sheets) come from the system on their own and go back
// to it when freed, whatever thread made them: otherwise the allocator raises its threshold
// after the first big free and keeps later big blocks in per-thread pools, so the resident
// size stays at its highest and grows with every thread that decodes. Once, at start.
void ReturnBigBlocksToTheSystem();

} // namespace Engine::Platform
