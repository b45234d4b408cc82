/*
 * Composes a still picture of a stage from its stage.json, and a contact sheet with one such
 * picture per entry in weeks.json. Write turns the stage's active pieces and then its three
 * singers into one list of layers, sorts it by order and paints it back to front with cairo onto a
 * 1280 by 720 canvas. Animated pieces and singers are shown by the first frame of their atlas.
 * WriteContactSheet calls Write for each scene, then reads the temporary PNG back and shrinks it
 * into a grid cell.
 */
#include "StagePreview.h"

#include "formats/FormatError.h"
#include "formats/TextureAtlasXml.h"

#include <algorithm>
#include <cairo.h>
#include <simdjson.h>
#include <stdexcept>
#include <vector>

namespace Marrowbeat::Content {

namespace {

// Pieces and singers share this form, so one loop can sort and paint both.
struct Layer {
    int order = 0;
    std::filesystem::path image;
    double x = 0, y = 0;           // bottom-left in world units, or feet when `feet`
    double scaleX = 1, scaleY = 1; // drawn size over the image's pixels at 100 a unit
    bool feet = false;
    std::filesystem::path atlas; // first frame of this atlas instead of the whole image
};

// The first SubTexture of an atlas: x, y, width, height.
bool FirstFrame(const std::filesystem::path &atlas, int &x, int &y, int &w, int &h) {
    TextureAtlasXml read;
    try {
        // A load that throws FormatError is reported as false, like an atlas with no frames; Write
        // turns either into an exception that names the atlas.
        read = TextureAtlasXml::Load(atlas.string());
    } catch (const FormatError &) {
        return false;
    }
    if (read.frame.empty())
        return false;
    const SubTextureXml &first = read.frame.front();
    x = first.x;
    y = first.y;
    w = first.width;
    h = first.height;
    return w > 0 && h > 0;
}

} // namespace

void StagePreview::Write(const std::filesystem::path &assets, const std::string &scene,
                         const std::filesystem::path &png, double camX, double camY) {
    const auto folder = assets / "stages" / scene;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.load((folder / "stage.json").string()).get(root) != simdjson::SUCCESS)
        throw std::runtime_error((folder / "stage.json").string() + ": cannot be read");
    std::vector<Layer> layers;
    for (simdjson::dom::element piece : root["levelObjects"].get_array()) {
        bool active = true;
        // A piece without a readable "active" flag counts as active.
        if (piece["active"].get(active) != simdjson::SUCCESS)
            active = true;
        if (!active)
            continue;
        Layer l;
        l.order = static_cast<int>(int64_t(piece["layer"]));
        l.image = folder / std::string(std::string_view(piece["imageName"]));
        l.x = double(piece["_position"]["x"]);
        l.y = double(piece["_position"]["y"]);
        l.scaleX = double(piece["_scale"]["x"]);
        l.scaleY = double(piece["_scale"]["y"]);
        // The atlas sits beside the image under the same stem, so a.png pairs with a.xml.
        if (bool(piece["hasAnimation"]))
            l.atlas = l.image.parent_path() / (l.image.stem().string() + ".xml");
        layers.push_back(l);
    }
    auto singer = [&](const char *key, const char *pos, int order) {
        Layer l;
        l.order = order;
        l.feet = true;
        const std::string folderName(std::string_view(root[key]));
        l.image = assets / folderName / "sheet.png";
        l.atlas = assets / folderName / "sheet.xml";
        // The sheet's density is in its controller's clips (a parser of its own: the stage's
        // document stays in use).
        simdjson::dom::parser controllerParser;
        simdjson::dom::element controller;
        double pixelsPerUnit = 100;
        if (controllerParser.load((assets / folderName / "controller.json").string())
                .get(controller) == simdjson::SUCCESS) {
            for (simdjson::dom::element clip : controller["clips"].get_array()) {
                // The first clip decides for the whole sheet; with no clips or no readable value
                // the density stays 100.
                if (clip["pixelsPerUnit"].get(pixelsPerUnit) != simdjson::SUCCESS)
                    pixelsPerUnit = 100;
                break;
            }
        }
        // A sheet at 200 pixels a unit is drawn at 100 / 200 = 0.5 of its pixel size.
        l.scaleX = l.scaleY = 100 / pixelsPerUnit;
        l.x = double(root[pos]["x"]);
        l.y = double(root[pos]["y"]);
        layers.push_back(l);
    };
    // These orders interleave with the pieces' layers: a piece on layer 3 covers gf but lies
    // behind enemy and bf.
    singer("gf", "gfPos", 0);
    singer("enemy", "enemyPos", 5);
    singer("bf", "bfPos", 10);
    // Stability matters for equal orders: pieces keep their order in the file, and a piece on
    // layer 0, 5 or 10 stays behind the singer of that order because singers were added last.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Layer &a, const Layer &b) { return a.order < b.order; });

    cairo_surface_t *out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
    cairo_t *cr = cairo_create(out);
    cairo_set_source_rgb(cr, 1, 0, 1); // anything uncovered shows up loudly
    cairo_paint(cr);
    // The camera point lands at the canvas centre (640, 360), and y flips because world y grows
    // upwards. With the camera at (1.6, 0.3), the point (3.3, -3.1) maps to (810, 700).
    auto toScreenX = [&](double wx) { return (wx - camX) * 100 + 640; };
    auto toScreenY = [&](double wy) { return 360 - (wy - camY) * 100; };
    for (const auto &l : layers) {
        cairo_surface_t *img = cairo_image_surface_create_from_png(l.image.string().c_str());
        if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(l.image.string() + ": cannot be read");
        int fx = 0, fy = 0, fw = cairo_image_surface_get_width(img),
            fh = cairo_image_surface_get_height(img);
        if (!l.atlas.empty() && !FirstFrame(l.atlas, fx, fy, fw, fh))
            throw std::runtime_error(l.atlas.string() + ": no frames");
        cairo_save(cr);
        double left, top;
        if (l.feet) {
            // Feet mark the middle of the frame's bottom edge, so half the drawn width is taken
            // off; other pieces are placed by their left edge.
            left = toScreenX(l.x) - fw * l.scaleX / 2.0;
            top = toScreenY(l.y) - fh * l.scaleY;
        } else {
            left = toScreenX(l.x);
            top = toScreenY(l.y) - fh * l.scaleY;
        }
        // Translating before scaling keeps left and top in canvas pixels, while everything after
        // the scale is measured in image pixels.
        cairo_translate(cr, left, top);
        cairo_scale(cr, l.scaleX, l.scaleY);
        cairo_rectangle(cr, 0, 0, fw, fh);
        cairo_clip(cr);
        // The sheet is shifted so the frame's corner falls on the origin; the clip above hides the
        // neighbouring frames.
        cairo_set_source_surface(cr, img, -fx, -fy);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(img);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, png.string().c_str());
    cairo_surface_destroy(out);
}

void StagePreview::WriteContactSheet(const std::filesystem::path &assets,
                                     const std::filesystem::path &png) {
    simdjson::dom::parser parser;
    simdjson::dom::element weeks;
    if (parser.load((assets / "weeks.json").string()).get(weeks) != simdjson::SUCCESS)
        throw std::runtime_error((assets / "weeks.json").string() + ": cannot be read");
    std::vector<std::string> scenes;
    for (simdjson::dom::element w : weeks.get_array())
        scenes.emplace_back(std::string_view(w["scene"]));
    const int cols = 4, cellW = 1280 / 3, cellH = 720 / 3;
    // Rounds up so a partly filled last row still gets space: 11 scenes give (11 + 3) / 4 = 3
    // rows.
    const int rows = (static_cast<int>(scenes.size()) + cols - 1) / cols;
    cairo_surface_t *out =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * cellW, rows * cellH);
    cairo_t *cr = cairo_create(out);
    for (size_t i = 0; i < scenes.size(); ++i) {
        const auto tmp = png.parent_path() / ("." + scenes[i] + ".preview.png");
        Write(assets, scenes[i], tmp);
        cairo_surface_t *img = cairo_image_surface_create_from_png(tmp.string().c_str());
        cairo_save(cr);
        // The index fills the grid row by row: i = 5 is column 1, row 1, at (426, 240). The
        // integer division must happen before the cast, or rows would start at fractional heights.
        cairo_translate(cr, static_cast<double>(i % cols) * cellW,
                        static_cast<double>(i / cols) * cellH);
        cairo_scale(cr, 1.0 / 3, 1.0 / 3);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(img);
        std::filesystem::remove(tmp);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, png.string().c_str());
    cairo_surface_destroy(out);
}

} // namespace Marrowbeat::Content
