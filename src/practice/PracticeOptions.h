// The command line of practice: --practice with --rate, --from-section, --loop-to-section.
#pragma once

#include <string>

namespace Marrowbeat {

class PracticeOptions final {
public:
    PracticeOptions() = delete;

    static void Register();
    // After parsing; false with a message for a value that is not one, or a flag without
    // --practice. Sections past the song's last are refused once its chart is read (exit 2).
    static bool Apply(std::string &error);
};

} // namespace Marrowbeat
