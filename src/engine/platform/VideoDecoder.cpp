// The game's side of the video decoder: loads the FFmpeg module the first time a video is
// opened (on whichever thread opens it) and calls it through its table.
#include "engine/platform/VideoDecoder.h"

#include "engine/platform/PlatformModule.h"
#include "engine/platform/VideoModule.h"

#include <mutex>

namespace Engine::Platform {

namespace {

// Gives the module's table, or null with the reason in error. The load is tried once per run under
// call_once; a failure is remembered too, so later calls repeat the stored reason without touching
// the file again.
const VideoModuleApi *Module(std::string &error) {
    static std::once_flag once;
    static const VideoModuleApi *api = nullptr;
    static std::string failure;
    std::call_once(once, [] {
#ifdef MB_LINKED_MODULES
        api = MarrowbeatVideoModule();
#else
        api = static_cast<const VideoModuleApi *>(
            LoadModuleTable(kVideoModuleFile, kVideoModuleSymbol, failure));
#endif
        // The version is compared before any function pointer is used, as a table of another
        // layout could not be called.
        if (api != nullptr && api->version != VideoModuleApi::kVersion) {
            failure = std::string(kVideoModuleFile) + " is of another version of the game";
            api = nullptr;
        }
    });
    if (api == nullptr) {
        error = "videos cannot be played: " + failure;
    }
    return api;
}

} // namespace

// decoder is a handle that only module's own functions understand; it is non-null just while a
// video is open, and module is then set too.
struct VideoDecoder::Impl {
    const VideoModuleApi *module = nullptr;
    void *decoder = nullptr;
    VideoInfo none;
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}

VideoDecoder::~VideoDecoder() {
    if (impl_->decoder != nullptr) {
        impl_->module->close(impl_->decoder);
    }
}

// The reference points into the open decoder, so it ends with the next Open or the destructor.
const VideoInfo &VideoDecoder::info() const {
    return impl_->decoder != nullptr ? *impl_->module->info(impl_->decoder) : impl_->none;
}

bool VideoDecoder::Open(const std::string &path, std::string &error) {
    Impl &m = *impl_;
    // The old video goes first, so a failed Open leaves no video open and NextPicture returns End.
    if (m.decoder != nullptr) {
        m.module->close(m.decoder);
        m.decoder = nullptr;
    }
    m.module = Module(error);
    if (m.module == nullptr) {
        return false;
    }
    m.decoder = m.module->open(path, error);
    return m.decoder != nullptr;
}

VideoDecoder::Result VideoDecoder::NextPicture(VideoPicture &out, std::string &error) {
    if (impl_->decoder == nullptr) {
        return Result::End;
    }
    return impl_->module->nextPicture(impl_->decoder, out, error);
}

bool VideoDecoder::DecodeAudio(const std::string &path, std::vector<float> &stereo48k,
                               std::string &error) {
    stereo48k.clear();
    const VideoModuleApi *module = Module(error);
    return module != nullptr && module->decodeAudio(path, stereo48k, error);
}

} // namespace Engine::Platform
