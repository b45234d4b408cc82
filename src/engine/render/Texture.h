// A decoded image (PNG or JPEG) in memory, uploaded to the renderer when first drawn.
// Textures are made, drawn and dropped on the main thread; decode on any thread with
// DecodeImageFile / DecodeImageBytes (ImageDecoder.h) and hand the pixels to FromPixels.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/RenderDevice.h"
#include "engine/render/ImageDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Texture final {
public:
    // Decodes a PNG or JPEG file. Null (with an error line in the log) when the file is
    // missing or cannot be decoded.
    static std::shared_ptr<Texture> Load(const std::string &path);
    // The same, shared: every caller asking for the same path gets the same texture while
    // anyone still holds it (sheets used by several controllers are decoded once).
    static std::shared_ptr<Texture> LoadShared(const std::string &path);
    // Decodes the files that are not shared yet on worker threads at once, largest first,
    // and makes them shared textures here on the main thread, so that LoadShared finds each
    // of them without decoding. Returns the textures in the order of paths (null for a file
    // that does not decode: LoadShared reads it again and logs why); hold them until
    // everything that loads them has, as nothing else may keep them.
    static std::vector<std::shared_ptr<Texture>>
    PreloadShared(const std::vector<std::string> &paths);
    // The same decoding started on worker threads and returned from at once, for a scene
    // that will ask for these files soon (a song's stage while its gameplay scene builds):
    // LoadShared and PreloadShared of a file started here wait for its decode instead of
    // decoding it again (or decode it themselves when its turn has not come yet: a small
    // icon asked for at once does not wait for the big sheets). Decodes nobody took go at
    // ReleasePreviouslyKept.
    static void PreloadSharedInBackground(const std::vector<std::string> &paths);
    // A scene whose textures should outlive it (gameplay: a retry, the next song on the same
    // stage) calls this before it loads: from then on LoadShared keeps what it hands out, and
    // what the previous window kept stays until ReleasePreviouslyKept (once the new scene
    // has loaded), so nothing both scenes use is decoded twice.
    static void BeginKeepingShared();
    static void ReleasePreviouslyKept();
    // Nothing is kept any more beyond what someone holds, until the next BeginKeepingShared
    // (a cold start: the song-start bench measures one).
    static void StopKeepingShared();

    // A scene build on the main thread that decodes its images on worker threads while it
    // goes on: while one of these is alive, LoadShared of a file nobody has loaded returns at
    // once a texture of the size the file's header gives, and its pixels decode on workers.
    // The end of the scope waits for them and puts them in; a texture used before (its
    // pixels, a draw) waits for its own. A file that is missing or not an image gives null
    // as LoadShared always did; one that fails further in logs why and stays transparent.
    // A scene whose first frame shows only part of what it builds (the menu: the title over
    // hidden panels) ends the scope with GoOn instead: the decodes finish on the workers,
    // in the order asked, while the game goes on, and each texture takes its pixels at its
    // first use, so that frame waits for what it draws only. With WhenUsed nothing decodes
    // ahead at all: each texture decodes its pixels at its first use, on the thread that
    // uses it (a stage's scenery that a mod stage hides before it is ever drawn).
    class ParallelDecodes final {
    public:
        enum class AtEnd { Wait, GoOn, WhenUsed };
        explicit ParallelDecodes(AtEnd atEnd = AtEnd::Wait);
        ~ParallelDecodes();
        ParallelDecodes(const ParallelDecodes &) = delete;
        ParallelDecodes &operator=(const ParallelDecodes &) = delete;
    };
    // Decodes PNG or JPEG bytes (a downloaded image, a file read by the caller).
    static std::shared_ptr<Texture> LoadFromMemory(const std::vector<uint8_t> &bytes,
                                                   std::string name = "<memory>");
    // A texture of decoded pixels; null when they are empty.
    static std::shared_ptr<Texture> FromPixels(ImagePixels pixels, std::string name);
    // The same for pixels decoded from the image file at `path`: once the renderer holds its
    // copy the texture lets its own pixels go, and reads the file again should it need them
    // (pixels(), GetPixel, a new renderer, a mirrored copy).
    static std::shared_ptr<Texture> FromFile(ImagePixels pixels, const std::string &path);
    // A texture from RGBA pixels, rows from the top (4 bytes a pixel).
    static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba,
                                           std::string name = "<pixels>");

    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
    ~Texture();
    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string &name() const { return name_; }
    // RGBA rows from the top of the image.
    const std::vector<uint8_t> &pixels() const;
    // Whether the texture holds its pixels now (false once a file's texture is uploaded).
    bool holdsPixels() const { return !released_; }
    // The pixel at x from the left and y from the BOTTOM (the engine's texture
    // coordinates, like sprite rectangles).
    Color GetPixel(int x, int y) const;
    // Replaces the pixels (same size); the renderer's copy is refreshed on the next draw.
    void SetPixels(std::vector<uint8_t> rgba);

    unsigned version() const { return version_; }

    // The renderer's copy: uploaded on first use, refreshed after SetPixels, made again for a
    // new renderer. kNoTexture without a renderer or when it cannot hold the image (logged
    // once per renderer).
    Platform::TextureId deviceTexture() const;
    // A left-right mirrored copy, made on the first mirrored draw (mirroring a copy while
    // drawing is slow in the software renderer).
    Platform::TextureId mirroredDeviceTexture() const;

private:
    struct PendingPixels;
    friend class DeferredDecodes;
    // A texture of the file at path whose pixels are still being decoded.
    Texture(int width, int height, std::string path, std::shared_ptr<PendingPixels> pending);
    // Waits for the pixels of a deferred decode and takes them.
    void Settle() const;
    // Creates the renderer's copy if there is none; the pixels stay.
    Platform::TextureId Upload() const;
    // The pixels back from the file after they were let go (transparent, logged, if the
    // file cannot be read again).
    void Reload() const;
    // Lets the pixels go when the file can give them again and the renderer has its copy.
    void ReleaseIfReloadable() const;

    int width_ = 0;
    int height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    std::string name_;
    // The image file the pixels came from, or empty (made in memory, changed since, or not
    // decodable after all).
    mutable std::string file_;
    mutable bool released_ = false;
    // Set while the pixels are being decoded on a worker (ParallelDecodes).
    mutable std::shared_ptr<PendingPixels> pending_;
    unsigned version_ = 1;
    struct DeviceCopy {
        Platform::TextureId id = Platform::kNoTexture;
        unsigned version = 0;
        Platform::TextureId mirrored = Platform::kNoTexture;
        unsigned mirroredVersion = 0;
        // The renderer generation whose upload failed, so it is tried once per renderer.
        unsigned failedGeneration = 0;
    };
    mutable DeviceCopy device_;
};

} // namespace Engine
