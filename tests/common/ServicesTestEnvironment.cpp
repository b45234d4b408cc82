// Before any test runs: null drivers, and a data folder inside the build instead of the user's.
#include <cstdlib>
#include <string>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        // Set only when the caller did not choose otherwise.
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A test that sets no data folder of its own must not write into the real one.
        // Every log line on standard error: the runs of the game are judged by them.
        ::setenv("MB_LOG_TERMINAL", "all", 0);
        ::setenv("XDG_DATA_HOME", (std::string(MB_BINARY_DIR) + "/test-data").c_str(), 1);
    }
};

const TestEnvironment environment;

} // namespace
