// Packs equally sized frames into one sheet image and writes its XML atlas.
#pragma once

#include <cairo.h>
#include <filesystem>
#include <string>
#include <vector>

namespace Marrowbeat::Content {

class SpriteSheet final {
public:
    SpriteSheet(int frameWidth, int frameHeight);
    ~SpriteSheet();
    SpriteSheet(const SpriteSheet &) = delete;
    SpriteSheet &operator=(const SpriteSheet &) = delete;

    // Copies the surface; frames keep the order they were added in.
    void Add(const std::string &name, cairo_surface_t *frame);
    // Adds frames "<animName>0000", "<animName>0001", … and returns their names.
    std::vector<std::string> AddAnimation(const std::string &animName,
                                          const std::vector<cairo_surface_t *> &frames);

    // Writes `<folder>/<stem>.png` and `<folder>/<stem>.xml`.
    void Write(const std::filesystem::path &folder, const std::string &stem) const;

    static std::string FrameName(const std::string &animName, int index);

private:
    int frameWidth_, frameHeight_;
    std::vector<std::string> names_;
    std::vector<cairo_surface_t *> frames_;
};

} // namespace Marrowbeat::Content
