/*
 * Sizes and places child rects in rows, columns and grids, and lets fitters size their own rect. A
 * group stores min, preferred and flexible totals for an axis, then shares out its actual size, so
 * the input call for an axis must precede its placement call. Children are finally positioned
 * through SetChildAlongAxis. An unconstrained grid also needs its width settled before it measures
 * its height, because the column count comes from that width. Axis 0 is horizontal and 1 is
 * vertical throughout.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI {
namespace {

float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

struct ChildSizes {
    float min, preferred, flexible;
};

// Without size control the child's own size delta serves as both min and preferred, so it neither
// shrinks nor grows. Force expand still gives it a flexible share of at least 1, which widens its
// slot rather than the child.
ChildSizes childSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand) {
    ChildSizes s{};
    if (!controlSize) {
        s.min = s.preferred = child->SizeDelta()[axis];
        s.flexible = 0;
    } else {
        const RectAxis a = static_cast<RectAxis>(axis);
        s.min = LayoutUtility::GetMinSize(child, a);
        s.preferred = LayoutUtility::GetPreferredSize(child, a);
        s.flexible = LayoutUtility::GetFlexibleSize(child, a);
    }
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

} // namespace

RectTransform* LayoutGroup::Rect() const { return RectOf(Owner()); }

// Both the measuring and the placing code take their children from here, so the totals and the
// placement cover the same set.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (SceneObject* c : Owner()->Children()) {
        if (!c->ActiveSelf()) continue;
        RectTransform* r = c->GetComponent<RectTransform>();
        if (r && !LayoutUtility::IgnoresLayout(r)) out.push_back(r);
    }
    return out;
}

void LayoutGroup::SetTotals(int axis, float mn, float pref, float flex) {
    total_[axis][0] = mn;
    total_[axis][1] = pref;
    total_[axis][2] = flex;
}

// A negative size keeps the child's current one. Only the given axis changes; the other keeps its
// anchors, size and position.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    glm::vec2 amin = child->AnchorMin(), amax = child->AnchorMax();
    // Children hang from the parent's top-left corner along the controlled axis.
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child->SetAnchors(amin, amax);
    glm::vec2 sd = child->SizeDelta();
    if (size >= 0) sd[axis] = size;
    else size = sd[axis];
    child->SetSizeDelta(sd);
    glm::vec2 ap = child->AnchoredPosition();
    const float pivot = child->Pivot()[axis];
    // The anchored position locates the pivot, and y points up, hence the minus signs. With pos
    // 10, size 40 and pivot 0.5, x becomes 10 + 20 = 30 and y becomes -10 - 20 = -30.
    ap[axis] = axis == 0 ? pos + size * pivot : -pos - size * (1.0f - pivot);
    child->SetAnchoredPosition(ap);
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// With 10 of padding on each side, content of 80 and a rect of 200, the surplus is 100 and
// centring starts at 10 + 50 = 60. A negative surplus is shared the same way, so centred content
// that is too big sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding +
                           static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    const float surplus = Rect()->Size()[axis] - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::OnEnable() { Canvas::MarkDirty(); }
void LayoutGroup::OnDisable() { Canvas::MarkDirty(); }

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
    const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True when this axis is at right angles to the stacking direction: the vertical axis of a row
    // or the horizontal axis of a column. Across, the largest child decides the totals; along, the
    // children add up.
    const bool across = vertical_ != (axis == 1);
    float tMin = pad, tPref = pad, tFlex = 0;
    const auto children = LayoutChildren();
    for (RectTransform* c : children) {
        const ChildSizes s = childSizes(c, axis, control, expand);
        if (across) {
            tMin = std::max(s.min + pad, tMin);
            tPref = std::max(s.preferred + pad, tPref);
            tFlex = std::max(s.flexible, tFlex);
        } else {
            tMin += s.min + spacing;
            tPref += s.preferred + spacing;
            tFlex += s.flexible;
        }
    }
    // The loop adds a gap after each child, one too many. Padding 20, spacing 10 and children of
    // 50 and 30 come to 120, then 110. With no children no gap was added, so the total stays at
    // the padding.
    if (!across && !children.empty()) {
        tMin -= spacing;
        tPref -= spacing;
    }
    SetTotals(axis, tMin, std::max(tMin, tPref), tFlex);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
    const float size = Rect()->Size()[axis];
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float align = AlignmentOnAxis(axis);
    const bool across = vertical_ != (axis == 1);
    auto children = LayoutChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    const float pad = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    if (across) {
        const float inner = size - pad;
        for (RectTransform* c : children) {
            const ChildSizes s = childSizes(c, axis, control, expand);
            // The upper bound is never below s.min, as std::clamp requires. With an inner size of
            // 180, min 50 and preferred 100, the child gets 100, or the full 180 if it is
            // flexible.
            const float required = std::clamp(inner, s.min,
                                              s.flexible > 0 ? std::max(s.min, size) : std::max(s.min, s.preferred));
            const float start = StartOffset(axis, required);
            if (control) SetChildAlongAxis(c, axis, start, required);
            else SetChildAlongAxis(c, axis, start + (required - c->SizeDelta()[axis]) * align, -1);
        }
        return;
    }
    // These are this group's own totals from CalcAlongAxis, not values combined with other
    // elements on the object.
    const float tMin = axis == 0 ? MinWidth() : MinHeight();
    const float tPref = axis == 0 ? PreferredWidth() : PreferredHeight();
    const float tFlex = axis == 0 ? FlexibleWidth() : FlexibleHeight();
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexMul = 0;
    const float surplus = size - tPref;
    // Extra space goes to flexible children if there are any; otherwise the whole block shifts by
    // the alignment. A size of 400 with preferred 300 and total flex 2 gives 50 per flex unit.
    if (surplus > 0) {
        if (tFlex == 0) pos = StartOffset(axis, tPref - pad);
        else if (tFlex > 0) flexMul = surplus / tFlex;
    }
    // How far each child grows from min towards preferred: totals of 100 and 300 in a size of 200
    // give 0.5. Equal totals are kept apart to avoid dividing by zero.
    const float lerp = tMin != tPref ? clamp01((size - tMin) / (tPref - tMin)) : 0.0f;
    for (RectTransform* c : children) {
        const ChildSizes s = childSizes(c, axis, control, expand);
        const float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMul;
        if (control) SetChildAlongAxis(c, axis, pos, childSize);
        else SetChildAlongAxis(c, axis, pos + (childSize - c->SizeDelta()[axis]) * align, -1);
        // Advances by the slot, not by the child's own size, so an uncontrolled child still takes
        // up its expanded share.
        pos += childSize + spacing;
    }
}

int GridLayoutGroup::ColumnCount() const {
    const int n = static_cast<int>(LayoutChildren().size());
    if (startAxis == Axis::Horizontal && constraintCount > 0) return constraintCount;
    if (startAxis == Axis::Vertical && constraintCount > 0)
        return std::max(1, (n + constraintCount - 1) / constraintCount);
    // One spacing is added because n cells have only n - 1 gaps: an inner width of 320 with cells
    // of 100 and spacing 10 gives 330 / 110 = 3 columns. The small extra keeps rounding from
    // losing a column that fits exactly.
    const float width = Rect()->Size().x - static_cast<float>(padding.Horizontal()) + spacing.x + 0.001f;
    return std::max(1, static_cast<int>(std::floor(width / std::max(cellSize.x + spacing.x, 0.001f))));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    const int n = static_cast<int>(LayoutChildren().size());
    // With no constraint the grid prefers a roughly square shape: 7 children give ceil(2.65) = 3
    // columns. A constraint makes ColumnCount independent of the width, so it can be used before
    // the width is set.
    int minCols = 1, prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    if (constraintCount > 0) minCols = prefCols = ColumnCount();
    const float pad = static_cast<float>(padding.Horizontal());
    SetTotals(0, pad + (cellSize.x + spacing.x) * minCols - spacing.x,
              pad + (cellSize.x + spacing.x) * prefCols - spacing.x, -1);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(LayoutChildren().size());
    const int cols = ColumnCount();
    // Rounds up, so 7 children in 3 columns need 3 rows; an empty grid still measures one row.
    const int rows = std::max(1, (n + cols - 1) / cols);
    const float h = static_cast<float>(padding.Vertical()) + (cellSize.y + spacing.y) * rows - spacing.y;
    SetTotals(1, h, h, -1);
}

void GridLayoutGroup::SetCells(int axis) {
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    const int cols = ColumnCount();
    const int rows = std::max(1, (n + cols - 1) / cols);
    // Caps the columns at the number of children, so two cells in a row with space for five are
    // aligned as a block of two.
    const int count = axis == 0 ? std::min(cols, std::max(n, 1)) : rows;
    const float required = (cellSize[axis] + spacing[axis]) * static_cast<float>(count) - spacing[axis];
    const float start = StartOffset(axis, required);
    for (int i = 0; i < n; ++i) {
        // With 7 children, 4 columns and 2 rows, child 5 lands in column 1, row 1 when filling by
        // rows, and in column 2, row 1 when filling by columns.
        const int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
        const int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
        const int k = axis == 0 ? col : row;
        SetChildAlongAxis(children[static_cast<size_t>(i)], axis,
                          start + (cellSize[axis] + spacing[axis]) * static_cast<float>(k), cellSize[axis]);
    }
}

void ContentSizeFitter::OnEnable() { Canvas::MarkDirty(); }
void ContentSizeFitter::SetLayoutHorizontal() { Fit(0, horizontalFit); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1, verticalFit); }

void ContentSizeFitter::Fit(int axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    RectTransform* r = RectOf(Owner());
    const RectAxis a = static_cast<RectAxis>(axis);
    LayoutUtility::CalculateInputs(r, a); // the rect's own elements measure this axis first
    r->SetSizeWithCurrentAnchors(a, mode == FitMode::MinSize ? LayoutUtility::GetMinSize(r, a)
                                                             : LayoutUtility::GetPreferredSize(r, a));
}

void AspectRatioFitter::SetLayoutHorizontal() {
    RectTransform* r = RectOf(Owner());
    if (aspectMode == Mode::HeightControlsWidth) r->SetWidth(r->Height() * aspectRatio);
    if (aspectMode == Mode::FitInParent || aspectMode == Mode::EnvelopeParent) {
        RectTransform* p = r->ParentRect();
        if (!p || !(aspectRatio > 0)) return;
        const glm::vec2 ps = p->Size();
        // Decides which parent side sets the size. For a 200 by 100 parent and ratio 1, fitting
        // takes the height and gives 100 by 100, while enveloping takes the width and gives 200 by
        // 200.
        const bool widthBound = (ps.x / ps.y < aspectRatio) == (aspectMode == Mode::FitInParent);
        const glm::vec2 size = widthBound ? glm::vec2(ps.x, ps.x / aspectRatio) : glm::vec2(ps.y * aspectRatio, ps.y);
        r->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
        r->SetAnchoredPosition(glm::vec2(0.0f));
        // With anchors stretched over the parent, the delta is the difference from the parent's
        // size: 100 by 100 inside 200 by 100 gives (-100, 0).
        r->SetSizeDelta(size - ps);
    }
}

void AspectRatioFitter::SetLayoutVertical() {
    RectTransform* r = RectOf(Owner());
    // Waits for the vertical pass because the horizontal one may still change the width; 160 at
    // ratio 1.6 gives a height of 100.
    if (aspectMode == Mode::WidthControlsHeight && aspectRatio > 0) r->SetHeight(r->Width() / aspectRatio);
}

} // namespace Engine::UI
