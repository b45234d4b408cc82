// Draws the singers (sheet, atlas, controller, character record and icons of each).
#pragma once

#include "ContentData.h"
#include "Painter.h"

#include <filesystem>

namespace Marrowbeat::Content {

class CharacterArt final {
public:
    // One body pose; offsets are fractions of the figure's height, x to the right, y up.
    struct Pose {
        double lean = 0;
        double squash = 0;
        double tilt = 0; // degrees, positive leans the head right
        double handLx = -0.05, handLy = -0.28;
        double handRx = 0.05, handRy = -0.28;
        double mouth = 0;
        double tint = 0; // the miss colour
        bool sweat = false;
        bool tears = false;
        bool frown = false;
        bool wide = false;
        bool peace = false;
        double shake = 0; // pixels
        double speakerPulse = 0;
        double bob = 0; // whole body up (fraction)
    };

    explicit CharacterArt(const CharacterInfo &info);

    // Writes characters/<name>/ under `assets`.
    void Write(const std::filesystem::path &assets) const;

    // The figure into the painter, standing on (x, groundY), `figure` pixels tall.
    void Draw(Painter &p, const Pose &pose, double x, double groundY, double figure) const;
    // The head alone, for icons and portraits.
    void DrawHead(Painter &p, const Pose &pose, double x, double y, double radius, bool dead) const;

    // Frames of the opponent preview and the game-over bf reuse these.
    int frameWidth() const;
    int frameHeight() const;
    double facing() const { return info_.kind == "enemy" ? 1.0 : -1.0; }

private:
    void DrawHat(Painter &p, double r, const Pose &pose) const;
    void DrawProp(Painter &p, const Pose &pose, double hx, double hy, double figure,
                  bool front) const;
    void DrawSpeaker(Painter &p, const Pose &pose, double x, double groundY, double w,
                     double h) const;
    Rgb Tinted(Rgb c, const Pose &pose) const;

    CharacterInfo info_;
};

} // namespace Marrowbeat::Content
