// Stacks the active children of a UI element from the top, with padding and spacing.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace Engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Each child's top edge is placed below the previous child's bottom edge plus spacing,
// the first one padding.top below the group's top. Children keep their own heights
// unless childControlHeight (then a Text child takes its preferred height); widths fill
// the group minus the side padding when childControlWidth, else are aligned by
// childAlignment. The layout is done when the group is enabled and again whenever the
// children, their sizes, the padding or the spacing change.
class VerticalLayoutGroup final : public Component {
public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;

    void OnEnable() override;
    void LateUpdate() override;
    // Lays the children out now.
    void SetLayout();
    // Sum of the children's heights, spacing and padding (canvas units).
    float preferredHeight() const;
    int layoutCount() const { return layoutCount_; }

private:
    float Signature() const;
    float lastSignature_ = -1.0f;
    int layoutCount_ = 0;
};

} // namespace Engine
