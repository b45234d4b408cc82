// Draws the eleven stages and writes each stage's description (stage.json).
#pragma once

#include "ContentData.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Marrowbeat::Content {

class Painter;

class StageArt final {
public:
    StageArt(const ContentData &data, const WeekInfo &week, std::filesystem::path assets);

    void Write();

    // Where the singers stand and where the camera looks, in world units.
    struct Layout {
        double bfX = 3.3, bfY = -3.1, gfX = 0.0, gfY = -2.55, enemyX = -3.4, enemyY = -3.1;
        double enemyCamX = -1.6, enemyCamY = 0.3, bfCamX = 1.6, bfCamY = 0.3;
    };

private:
    using Draw = std::function<void(Painter &)>;
    struct Piece {
        std::string name, image;
        double x = 0, y = 0;
        double scaleX = 1, scaleY = 1; // world size over design size (100 pixels a unit)
        int layer = 0;
        bool animated = false;
        bool active = true;
        std::string controller;
        std::string reactState;
        int beatnumber = 0;
        std::string sound;
    };
    struct Anim {
        std::string state; // also the frame prefix
        std::vector<Draw> frames;
        double fps = 12;
        bool loop = false;
    };
    struct Extra {
        std::string name, role, character;
        double x = 0, y = 0;
        int sortingOrder = 0;
    };

    // A still piece designed `w` × `h` pixels, its bottom-left corner at (x, y), drawn `scale`
    // times larger; the image is painted no larger than it is shown.
    Piece &Still(const std::string &name, int w, int h, double x, double y, double scale, int layer,
                 const Draw &draw);
    // An animated piece: sheet + atlas + controller; the first animation is its beat animation.
    // Frames are designed `w` × `h` pixels and drawn `scale` times larger, like a still's.
    Piece &Animated(const std::string &name, int w, int h, double x, double y, int layer,
                    const std::vector<Anim> &anims, const std::string &defaultState,
                    double scale = 1.0);

    void Design();
    void WriteJson() const;

    const ContentData &data_;
    WeekInfo week_;
    std::filesystem::path folder_;
    Layout layout_;
    std::vector<Piece> pieces_;
    std::vector<Extra> extras_;
    std::string scriptJson_ = "{\"name\":\"\"}";
    std::vector<std::string> table_; // character table names
};

} // namespace Marrowbeat::Content
