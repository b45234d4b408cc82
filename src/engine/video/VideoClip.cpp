/*
 * Builds shared clips that hold just a path; nothing opens here.
 */
#include "engine/video/VideoClip.h"

namespace Engine {

std::shared_ptr<VideoClip> VideoClip::FromFile(std::string path) {
    return std::make_shared<VideoClip>(std::move(path));
}

} // namespace Engine
