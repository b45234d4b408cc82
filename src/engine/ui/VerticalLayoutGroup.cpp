/*
 * Stacks the active children from top to bottom by writing their anchors, sizes and positions.
 * LateUpdate compares a numeric signature of the inputs with the one saved by the last pass, and
 * calls SetLayout only when they differ. SetLayout saves its signature last, because it changes
 * child sizes that the signature reads; saved earlier, it could trigger a needless second pass.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace Engine {
namespace {

float ChildHeight(Transform &child, bool control) {
    GameObject &go = child.gameObject();
    auto *rt = go.GetComponent<RectTransform>();
    if (control) {
        if (auto *text = go.GetComponent<Text>())
            return text->preferredHeight();
    }
    // sizeDelta.y is the real height once SetLayout has joined the child's vertical anchors.
    return rt != nullptr ? rt->sizeDelta.y : 0.0f;
}

} // namespace

void VerticalLayoutGroup::OnEnable() {
    SetLayout();
}

float VerticalLayoutGroup::Signature() const {
    // A cheap fingerprint of everything the layout depends on.
    double sig = padding.left * 3.1 + padding.right * 5.3 + padding.top * 7.7 +
                 padding.bottom * 11.9 + spacing * 13.7 + static_cast<int>(childAlignment) * 17.0;
    int i = 1;
    for (Transform *child : transform().children()) {
        const GameObject &go = child->gameObject();
        // Weighting by position makes reordering count: heights 10 and 20 add up as 10 + 40 = 50,
        // but swapped as 20 + 20 = 40.
        sig += (go.activeSelf() ? 19.0 : 23.0) * i;
        if (const auto *rt = go.GetComponent<RectTransform>()) {
            sig += (rt->sizeDelta.y * 29.0 + rt->sizeDelta.x * 31.0) * i;
        }
        ++i;
    }
    if (const auto *own = GetComponent<RectTransform>())
        sig += own->rect().width * 37.0 + own->rect().height * 41.0;
    return static_cast<float>(sig);
}

void VerticalLayoutGroup::LateUpdate() {
    if (Signature() != lastSignature_)
        SetLayout();
}

float VerticalLayoutGroup::preferredHeight() const {
    float h = static_cast<float>(padding.top + padding.bottom);
    int n = 0;
    for (Transform *child : transform().children()) {
        if (!child->gameObject().activeSelf())
            continue;
        h += ChildHeight(*child, childControlHeight);
        ++n;
    }
    // Gaps lie only between children, so three children with spacing 5 add 10.
    if (n > 1)
        h += spacing * static_cast<float>(n - 1);
    return h;
}

void VerticalLayoutGroup::SetLayout() {
    const Rect own = RectTransform::RectOf(transform());
    // A value of 5 gives column 2 and row 1, which is right-aligned and vertically centred.
    const int column = static_cast<int>(childAlignment) % 3;
    const int row = static_cast<int>(childAlignment) / 3;
    const float inner = own.width - static_cast<float>(padding.left + padding.right);
    // Lower and middle alignments move the whole stack down inside the group.
    float offset = 0.0f;
    if (row > 0) {
        // A group 300 high with a 200 high stack leaves 100, so the middle row starts 50 lower. A
        // stack that is too tall makes this negative and rises past the top.
        const float free = own.height - preferredHeight();
        offset = row == 1 ? free * 0.5f : free;
    }
    float y = static_cast<float>(padding.top) + offset;
    bool first = true;
    for (Transform *child : transform().children()) {
        GameObject &go = child->gameObject();
        if (!go.activeSelf())
            continue;
        auto *rt = go.GetComponent<RectTransform>();
        if (rt == nullptr)
            continue;
        // Spacing is added only once a child is about to be placed, so skipped children leave no
        // gap.
        if (!first)
            y += spacing;
        first = false;
        const float h = ChildHeight(*child, childControlHeight);
        float w = rt->sizeDelta.x;
        if (childControlWidth)
            w = inner;
        float x = static_cast<float>(padding.left);
        if (!childControlWidth) {
            if (column == 1)
                x += (inner - w) * 0.5f;
            if (column == 2)
                x += inner - w;
        }
        // Anchored at the group's top-left corner; the child's pivot stays its own.
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {0.0f, 1.0f};
        rt->sizeDelta = {w, h};
        // Here y counts down from the top while the anchored position goes up, hence the minus
        // signs. With y = 10, h = 40 and pivot 0.5, the pivot lands at -10 - 20 = -30.
        rt->anchoredPosition = {x + rt->pivot.x * w, -y - (1.0f - rt->pivot.y) * h};
        y += h;
    }
    ++layoutCount_;
    lastSignature_ = Signature();
}

} // namespace Engine
