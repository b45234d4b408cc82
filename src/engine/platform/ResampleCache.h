// Resampled copies of texture regions for the software renderer, kept between frames
// within a byte budget (least recently drawn dropped first).
#pragma once

#include "engine/platform/SoftRaster.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace Engine::Platform {

class ResampleCache final {
public:
    // Sizes and angles are rounded to these steps before resampling, so that a sprite drawn
    // again at nearly the same place and size finds its copy.
    static constexpr double kDegreeStep = 0.25;
    static constexpr float kTurnedSizeStep = 0.25f;

    explicit ResampleCache(size_t budgetBytes) : budget_(budgetBytes) {}

    // The request as it is resampled and kept: upright sizes in whole pixels, turned sizes
    // and angles rounded to the steps above (angles into 0..360).
    static ResampleRequest Rounded(ResampleRequest request);

    // Draws that have looked the same this many frames in a row are worth a kept copy;
    // the frames of an animation change sooner and are drawn straight each time.
    static constexpr int kSteadyFrames = 10;
    // Bytes of new copies made in one frame at most (about a full screen): making copies is
    // spread over frames.
    static constexpr size_t kNewBytesAFrame = size_t{4} << 20;

    // The copy of `texture`'s region the request shows (rounded first), made from source
    // when not kept. A copy larger than the whole budget is made each time and not kept.
    // The reference holds until the next call.
    const RasterImage &Get(uint32_t texture, const RasterImage &source,
                           const ResampleRequest &request);
    // The kept copy of the request (rounded first), or null.
    const RasterImage *Find(uint32_t texture, const ResampleRequest &request);
    // Notes that the request is drawn this frame; true once it has been drawn the same in
    // kSteadyFrames frames in a row, while this frame's new copies stay under
    // kNewBytesAFrame.
    bool Steady(uint32_t texture, const ResampleRequest &request);
    // Notes that the texture is drawn at the request's scale (drawn size over region size, as
    // asked, before rounding) and angle this frame; true once it has been drawn so in
    // kSteadyScaleFrames frames in a row, while this frame's new copies stay under
    // kNewBytesAFrame. An animation drawn at a size that holds passes: each of its frames is
    // worth a copy from its first draw, and the loop finds it again; a sprite that grows or
    // shrinks every frame (a zoom) does not, and is drawn straight.
    bool SteadyScale(uint32_t texture, const ResampleRequest &request);
    static constexpr int kSteadyScaleFrames = 3;
    // Keeps a copy made by the caller (its runs found; packed here, as every kept copy is);
    // the reference holds until the next call. A copy larger than the budget is handed back without
    // being kept.
    // With sparingRecent, it is kept only where MakeRoom finds room for it.
    const RasterImage &Keep(uint32_t texture, const ResampleRequest &request, RasterImage image,
                            bool sparingRecent = false);
    // Whether a copy of this many bytes can be kept without dropping one drawn in the last
    // kRecentFrames frames (dropping older ones as needed). A loop of animation frames larger
    // than the budget then keeps the frames it has and draws the others straight, instead of
    // each new copy pushing out the one the loop comes back to next.
    bool MakeRoom(size_t bytes);
    static constexpr uint64_t kRecentFrames = 120;
    // Moves the kept copy of the request (rounded first) into out; false when there is none.
    bool Take(uint32_t texture, const ResampleRequest &request, RasterImage &out);
    // A new frame is being drawn.
    void BeginFrame();
    // Drops the copies of a texture (its pixels changed or it is gone).
    void Forget(uint32_t texture);
    void Clear();

    void SetBudget(size_t budgetBytes);
    size_t budget() const { return budget_; }
    size_t bytes() const { return bytes_; }
    size_t entries() const { return entries_.size(); }
    uint64_t hits() const { return hits_; }
    uint64_t misses() const { return misses_; }

private:
    struct Key {
        uint32_t texture = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int32_t drawWidth = 0, drawHeight = 0; // in size steps
        int32_t angle = 0;                     // in degree steps
        bool flipX = false, flipY = false;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &k) const;
    };
    struct Entry {
        Key key;
        RasterImage image;
        uint64_t lastFrame = 0; // the frame it was last drawn in
    };
    static Key KeyOf(uint32_t texture, const ResampleRequest &rounded);
    void Trim(size_t room);
    struct Sighting {
        uint64_t lastFrame = 0;
        int frames = 0;
    };
    using Sightings = std::unordered_map<Key, Sighting, KeyHash>;
    // Frames in a row the key has been seen in, this one included.
    int Seen(Sightings &sightings, const Key &key) const;

    size_t budget_ = 0;
    size_t bytes_ = 0;
    uint64_t hits_ = 0;
    uint64_t misses_ = 0;
    std::list<Entry> entries_; // most recently drawn first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    Sightings sightings_;
    Sightings scaleSightings_;
    uint64_t frame_ = 1;
    size_t madeThisFrame_ = 0;
    RasterImage oversize_;
};

} // namespace Engine::Platform
