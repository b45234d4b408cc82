/*
 * Holds one process-wide name in a function-local static, created from kDefault on first use and
 * replaced through Set.
 */
#include "formats/NrbfLibraryName.h"

namespace Marrowbeat {

namespace {
std::string &Current() {
    static std::string name = NrbfLibraryName::kDefault;
    return name;
}
} // namespace

const std::string &NrbfLibraryName::Get() {
    return Current();
}

void NrbfLibraryName::Set(std::string name) {
    Current() = name.empty() ? std::string(kDefault) : std::move(name);
}

} // namespace Marrowbeat
