// A UI text label drawn with the game's TrueType font, on one or several lines.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace Engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal, Bold };

// The text (UTF-8) is laid out in the RectTransform's rectangle: "\n" breaks lines, and
// with horizontal wrapping long lines break between words. The rendering is cached and
// redone only when the text, size, style, wrapping width or spacing change.
// The font is DejaVu Sans, looked up at run time (see Font.h).
class Text final : public Graphic {
public:
    // A space the wrapping never breaks at (U+00A0, drawn as a space): between a number
    // and its unit, "0" + kNoBreakSpace + "ms".
    static constexpr const char *kNoBreakSpace = "\xC2\xA0";

    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wrap at the rectangle's width; otherwise lines run past it.
    bool wrap = true;
    float lineSpacing = 1.0f;

    // Size the text takes unwrapped (width) and at the current width (height), in canvas
    // units; for layouts.
    float preferredWidth();
    float preferredHeight();

    // The rendered lines (white, with the text's shape in alpha) for the current settings;
    // null for empty text or without a font.
    const std::shared_ptr<Texture> &RenderedTexture(float wrapWidth);

private:
    struct CacheKey {
        std::string text;
        int fontSize = 0;
        FontStyle style = FontStyle::Normal;
        TextAnchor alignment = TextAnchor::UpperLeft;
        int wrapWidth = 0;
        float lineSpacing = 1.0f;
        bool operator==(const CacheKey &) const = default;
    };
    CacheKey key_;
    bool hasKey_ = false;
    std::shared_ptr<Texture> texture_;
};

} // namespace Engine
