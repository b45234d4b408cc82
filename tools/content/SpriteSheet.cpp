/*
 * Collects equally sized cairo images and packs them into one PNG with an XML atlas that gives
 * each frame's name and rectangle. Add copies pixels into surfaces the sheet owns and keeps names_
 * and frames_ in step by index; AddAnimation numbers the names and goes through Add. Write lays
 * the copies out row by row in the order they were added, and throws if there are none or if
 * saving reports an error.
 */
#include "SpriteSheet.h"

#include "formats/TextureAtlasXml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace Marrowbeat::Content {

SpriteSheet::SpriteSheet(int frameWidth, int frameHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight) {}

SpriteSheet::~SpriteSheet() {
    for (auto *f : frames_)
        cairo_surface_destroy(f);
}

// Padding to four digits keeps the names sorted in play order up to 9999: index 12 gives "0012".
std::string SpriteSheet::FrameName(const std::string &animName, int index) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", index);
    return animName + buf;
}

void SpriteSheet::Add(const std::string &name, cairo_surface_t *frame) {
    // The copy has the sheet's frame size, so a smaller source leaves transparent edges and a
    // larger one is cut off. The caller may release its own surface afterwards.
    cairo_surface_t *copy =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frameWidth_, frameHeight_);
    cairo_t *cr = cairo_create(copy);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    names_.push_back(name);
    frames_.push_back(copy);
}

std::vector<std::string> SpriteSheet::AddAnimation(const std::string &animName,
                                                   const std::vector<cairo_surface_t *> &frames) {
    std::vector<std::string> names;
    for (size_t i = 0; i < frames.size(); ++i) {
        names.push_back(FrameName(animName, static_cast<int>(i)));
        Add(names.back(), frames[i]);
    }
    return names;
}

void SpriteSheet::Write(const std::filesystem::path &folder, const std::string &stem) const {
    const int n = static_cast<int>(frames_.size());
    if (n == 0)
        throw std::runtime_error("sheet " + stem + " has no frames");
    // A roughly square sheet, never wider than 4096 pixels.
    int columns =
        static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n) * frameHeight_ / frameWidth_)));
    // Four frames of 100 by 200 give ceil(sqrt(8)) = 3 columns and 2 rows. The outer max keeps one
    // column for frames wider than 4096, so the row count never divides by zero.
    columns = std::max(1, std::min(std::min(columns, n), 4096 / frameWidth_));
    const int rows = (n + columns - 1) / columns;
    // An empty gap to the right of and below each frame; the atlas rectangles leave it out.
    const int pad = 2;
    const int width = columns * (frameWidth_ + pad);
    const int height = rows * (frameHeight_ + pad);
    cairo_surface_t *sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(sheet);
    TextureAtlasXml atlas;
    atlas.imagePath = stem + ".png";
    for (int i = 0; i < n; ++i) {
        const int x = (i % columns) * (frameWidth_ + pad);
        const int y = (i / columns) * (frameHeight_ + pad);
        cairo_set_source_surface(cr, frames_[static_cast<size_t>(i)], x, y);
        cairo_paint(cr);
        SubTextureXml entry;
        entry.name = names_[static_cast<size_t>(i)];
        entry.x = x;
        entry.y = y;
        entry.width = frameWidth_;
        entry.height = frameHeight_;
        atlas.frame.push_back(std::move(entry));
    }
    cairo_destroy(cr);
    const auto png = folder / (stem + ".png");
    cairo_status_t st = cairo_surface_write_to_png(sheet, png.string().c_str());
    // Released before the status check so that the throw does not leak the sheet.
    cairo_surface_destroy(sheet);
    if (st != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + png.string());
    std::ofstream out(folder / (stem + ".xml"), std::ios::binary);
    out << atlas.ToXml();
    if (!out)
        throw std::runtime_error("cannot write " + (folder / (stem + ".xml")).string());
}

} // namespace Marrowbeat::Content
