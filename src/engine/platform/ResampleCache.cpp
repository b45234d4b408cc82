/*
 * Keeps resampled images in a list ordered by last draw, with a hash index of iterators into it
 * and a byte total that must match the list. A caller lets Get look up and resample, or tries
 * Find, asks Steady or SteadyScale whether a copy is worthwhile, and passes one to Keep.
 * BeginFrame has to run once per frame, because sightings, recency and the allowance for new
 * copies are measured against its counter.
 */
#include "engine/platform/ResampleCache.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Engine::Platform {

// Folds the angle into one turn before snapping it. -0.1 becomes 359.9, snaps up to 360 and is set
// back to 0, or one upright draw would have two keys.
ResampleRequest ResampleCache::Rounded(ResampleRequest q) {
    double degrees = std::fmod(q.degrees, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    degrees = std::round(degrees / kDegreeStep) * kDegreeStep;
    if (degrees >= 360.0)
        degrees = 0.0;
    q.degrees = degrees;
    if (degrees == 0.0) {
        q.drawWidth = std::round(q.drawWidth);
        q.drawHeight = std::round(q.drawHeight);
    } else {
        q.drawWidth = std::round(q.drawWidth / kTurnedSizeStep) * kTurnedSizeStep;
        q.drawHeight = std::round(q.drawHeight / kTurnedSizeStep) * kTurnedSizeStep;
    }
    return q;
}

// Expects a request already passed through Rounded. Steps are stored as integers, so equality does
// not hang on float noise: a width of 100.25 becomes 401, an angle of 90 becomes 360.
ResampleCache::Key ResampleCache::KeyOf(uint32_t texture, const ResampleRequest &q) {
    Key k;
    k.texture = texture;
    k.x = q.x;
    k.y = q.y;
    k.width = q.width;
    k.height = q.height;
    k.drawWidth = static_cast<int32_t>(std::lround(q.drawWidth / kTurnedSizeStep));
    k.drawHeight = static_cast<int32_t>(std::lround(q.drawHeight / kTurnedSizeStep));
    k.angle = static_cast<int32_t>(std::lround(q.degrees / kDegreeStep));
    k.flipX = q.flipX;
    k.flipY = q.flipY;
    return k;
}

size_t ResampleCache::KeyHash::operator()(const Key &k) const {
    size_t h = std::hash<uint32_t>()(k.texture);
    for (int64_t v :
         {int64_t{k.x}, int64_t{k.y}, int64_t{k.width}, int64_t{k.height}, int64_t{k.drawWidth},
          int64_t{k.drawHeight}, int64_t{k.angle}, int64_t{k.flipX * 2 + k.flipY}})
        h = h * 1000003u ^ std::hash<int64_t>()(v);
    return h;
}

const RasterImage &ResampleCache::Get(uint32_t texture, const RasterImage &source,
                                      const ResampleRequest &request) {
    const ResampleRequest q = Rounded(request);
    const Key key = KeyOf(texture, q);
    if (auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        // Splicing moves the node without invalidating the iterator held in index_.
        entries_.splice(entries_.begin(), entries_, it->second);
        it->second->lastFrame = frame_;
        return it->second->image;
    }
    ++misses_;
    int w = 0, h = 0;
    ResampledSize(q, w, h);
    const size_t estimate =
        static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4;
    if (estimate > budget_) {
        Resample(source, q, oversize_);
        return oversize_;
    }
    Entry entry;
    entry.key = key;
    Resample(source, q, entry.image);
    entry.image.Pack();
    const size_t size = entry.image.bytes();
    if (size > budget_) {
        oversize_ = std::move(entry.image);
        return oversize_;
    }
    // Room is made before the insert, so the new entry cannot be the one dropped.
    Trim(size);
    entry.lastFrame = frame_;
    entries_.push_front(std::move(entry));
    index_[key] = entries_.begin();
    bytes_ += size;
    return entries_.front().image;
}

const RasterImage *ResampleCache::Find(uint32_t texture, const ResampleRequest &request) {
    const Key key = KeyOf(texture, Rounded(request));
    auto it = index_.find(key);
    if (it == index_.end())
        return nullptr;
    ++hits_;
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->lastFrame = frame_;
    return &it->second->image;
}

// Counts a key once per frame however often it is drawn. Seen in frames 7, 8 and 9 it returns 3;
// skipped in 10 and seen in 11 it starts again at 1.
int ResampleCache::Seen(Sightings &sightings, const Key &key) const {
    Sighting &s = sightings[key];
    if (s.lastFrame != frame_) {
        s.frames = s.lastFrame + 1 == frame_ ? s.frames + 1 : 1;
        s.lastFrame = frame_;
    }
    return s.frames;
}

bool ResampleCache::Steady(uint32_t texture, const ResampleRequest &request) {
    // Seen stands first so that the sighting is noted even when the frame's allowance is used up;
    // otherwise the run would break.
    return Seen(sightings_, KeyOf(texture, Rounded(request))) >= kSteadyFrames &&
           madeThisFrame_ < kNewBytesAFrame;
}

bool ResampleCache::SteadyScale(uint32_t texture, const ResampleRequest &request) {
    if (request.width <= 0 || request.height <= 0)
        return false;
    // The scale in 1/1024 steps: every frame of a sheet drawn by one transform has the same.
    Key key;
    // Region and flips stay at their defaults and so play no part in the match. A region 64 wide
    // drawn 96 wide gives 1536.
    key.texture = texture;
    key.drawWidth = static_cast<int32_t>(
        std::lround(static_cast<double>(request.drawWidth) * 1024.0 / request.width));
    key.drawHeight = static_cast<int32_t>(
        std::lround(static_cast<double>(request.drawHeight) * 1024.0 / request.height));
    key.angle = static_cast<int32_t>(std::lround(Rounded(request).degrees / kDegreeStep));
    return Seen(scaleSightings_, key) >= kSteadyScaleFrames && madeThisFrame_ < kNewBytesAFrame;
}

const RasterImage &ResampleCache::Keep(uint32_t texture, const ResampleRequest &request,
                                       RasterImage image, bool sparingRecent) {
    ++misses_;
    const Key key = KeyOf(texture, Rounded(request));
    sightings_.erase(key);
    // The allowance counts the pixels made, before their transparent ends are dropped.
    madeThisFrame_ += image.rgba.size();
    image.Pack();
    const size_t size = image.bytes();
    // MakeRoom comes last because it drops entries, a waste for a copy that is too large or
    // already kept. For a duplicate key the older entry stays and the new image is returned
    // through oversize_.
    if (size > budget_ || index_.count(key) != 0 || (sparingRecent && !MakeRoom(size))) {
        oversize_ = std::move(image);
        return oversize_;
    }
    Trim(size);
    entries_.push_front(Entry{key, std::move(image), frame_});
    index_[key] = entries_.begin();
    bytes_ += size;
    return entries_.front().image;
}

void ResampleCache::BeginFrame() {
    ++frame_;
    madeThisFrame_ = 0;
    // Draws not seen for a while are forgotten, so the notes stay few.
    if (frame_ % 64 == 0) {
        for (Sightings *sightings : {&sightings_, &scaleSightings_}) {
            for (auto it = sightings->begin(); it != sightings->end();) {
                // A key last seen two frames ago has already lost its run, so forgetting older
                // ones changes no count. At frame 128, one from 125 goes and one from 126 stays.
                if (it->second.lastFrame + 2 < frame_)
                    it = sightings->erase(it);
                else
                    ++it;
            }
        }
    }
}

// The back is the least recently drawn entry, so the loop can stop at the first recent one. At
// frame 200 an entry last drawn in 79 may go, one from 80 may not. Entries dropped on the way stay
// dropped even when the answer is false.
bool ResampleCache::MakeRoom(size_t bytes) {
    while (!entries_.empty() && bytes_ + bytes > budget_ &&
           entries_.back().lastFrame + kRecentFrames < frame_) {
        bytes_ -= entries_.back().image.bytes();
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return bytes_ + bytes <= budget_;
}

bool ResampleCache::Take(uint32_t texture, const ResampleRequest &request, RasterImage &out) {
    auto it = index_.find(KeyOf(texture, Rounded(request)));
    if (it == index_.end())
        return false;
    // Subtracted before the move, while the image still has the size that was added for it.
    bytes_ -= it->second->image.bytes();
    out = std::move(it->second->image);
    entries_.erase(it->second);
    index_.erase(it);
    return true;
}

void ResampleCache::Trim(size_t room) {
    while (!entries_.empty() && bytes_ + room > budget_) {
        bytes_ -= entries_.back().image.bytes();
        // The key lives in the entry, so the index is updated before the node is destroyed.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

void ResampleCache::Forget(uint32_t texture) {
    for (Sightings *sightings : {&sightings_, &scaleSightings_}) {
        for (auto it = sightings->begin(); it != sightings->end();) {
            if (it->first.texture == texture)
                it = sightings->erase(it);
            else
                ++it;
        }
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->key.texture == texture) {
            bytes_ -= it->image.bytes();
            index_.erase(it->key);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ResampleCache::Clear() {
    entries_.clear();
    index_.clear();
    sightings_.clear();
    scaleSightings_.clear();
    bytes_ = 0;
}

void ResampleCache::SetBudget(size_t budgetBytes) {
    budget_ = budgetBytes;
    Trim(0);
}

} // namespace Engine::Platform
