/*
 * Renders a label's string into a texture through the platform font and measures it for layouts.
 * RenderedTexture keeps one texture with the key it was made from and renders again only when the
 * key differs, while the preferred sizes are measured afresh on each call. Empty text or a missing
 * font gives a null texture and zero sizes.
 */
#include "engine/ui/Text.h"

#include "engine/core/Paths.h"
#include "engine/platform/Font.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

int AlignColumn(TextAnchor a) {
    // Relies on TextAnchor listing left, center and right in each row: LowerCenter is 7, and 7 % 3
    // = 1.
    return static_cast<int>(a) % 3;
}

// The built-in content's font comes first; the platform looks there once told where it is.
bool FontAvailable() {
    Platform::Font::SetAssetsFolder(Paths::AssetsPath());
    return Platform::Font::available();
}

} // namespace

const std::shared_ptr<Texture> &Text::RenderedTexture(float wrapWidth) {
    // The width is cut to whole units, so going from 200.7 to 200.2 reuses the texture. Without
    // wrapping it is 0, and resizing never causes a new render.
    CacheKey key{text,
                 std::max(1, fontSize),
                 fontStyle,
                 alignment,
                 wrap ? std::max(1, static_cast<int>(std::floor(wrapWidth))) : 0,
                 lineSpacing};
    if (hasKey_ && key == key_)
        return texture_;
    // The key is stored before rendering, so a null result is remembered too and not tried again
    // until a setting changes.
    key_ = key;
    hasKey_ = true;
    texture_.reset();
    if (text.empty() || !FontAvailable())
        return texture_;
    Platform::RenderedText r =
        Platform::Font::Render(text, key.fontSize, fontStyle == FontStyle::Bold, key.wrapWidth,
                               AlignColumn(alignment), lineSpacing);
    if (r.width > 0 && r.height > 0) {
        texture_ = Texture::Create(r.width, r.height, std::move(r.rgba), "text");
    }
    return texture_;
}

float Text::preferredWidth() {
    if (text.empty() || !FontAvailable())
        return 0.0f;
    int widest = 0;
    for (const auto &line :
         Platform::Font::WrapLines(text, std::max(1, fontSize), fontStyle == FontStyle::Bold, 0)) {
        widest = std::max(widest, Platform::Font::MeasureWidth(line, std::max(1, fontSize),
                                                               fontStyle == FontStyle::Bold));
    }
    return static_cast<float>(widest);
}

float Text::preferredHeight() {
    if (text.empty() || !FontAvailable())
        return 0.0f;
    int width = 0;
    if (wrap) {
        if (const RectTransform *rt = rectTransform())
            width = static_cast<int>(rt->rect().width);
    }
    const auto lines =
        Platform::Font::WrapLines(text, std::max(1, fontSize), fontStyle == FontStyle::Bold, width);
    const int lh = Platform::Font::LineHeight(std::max(1, fontSize), fontStyle == FontStyle::Bold);
    // Three lines of height 16 at spacing 1.5 give 72.
    return static_cast<float>(lines.size()) * static_cast<float>(lh) * lineSpacing;
}

} // namespace Engine
