/*
 * Gives the RectTransform the sprite's pixel size, and does nothing when either one is absent.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

void Image::SetNativeSize() {
    if (!sprite)
        return;
    if (RectTransform *rt = rectTransform()) {
        rt->SetSizeWithCurrentAnchors(sprite->pixelWidth(), sprite->pixelHeight());
    }
}

} // namespace Engine
