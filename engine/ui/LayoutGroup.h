#pragma once
// Layout groups arrange their active children (in sibling order) and report their own min,
// preferred and flexible sizes from the children's, so a parent group or a ContentSizeFitter
// sees a change in a child. Children that ignore layout are left alone.
#include "engine/ui/LayoutElement.h"

#include <vector>

namespace Engine::UI {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
};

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

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float MinWidth() const override { return total_[0][0]; }
    float PreferredWidth() const override { return total_[0][1]; }
    float FlexibleWidth() const override { return total_[0][2]; }
    float MinHeight() const override { return total_[1][0]; }
    float PreferredHeight() const override { return total_[1][1]; }
    float FlexibleHeight() const override { return total_[1][2]; }
    void OnEnable() override;
    void OnDisable() override;

protected:
    RectTransform* Rect() const;
    std::vector<RectTransform*> LayoutChildren() const;
    void SetTotals(int axis, float mn, float pref, float flex);
    // Places `child` along `axis` at `pos` (from the top or left edge) with `size`.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    float AlignmentOnAxis(int axis) const; // 0 start (left/top) .. 1 end
    float StartOffset(int axis, float requiredSpace) const;

private:
    float total_[2][3] = {{0, 0, -1}, {0, 0, -1}};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true; // set child sizes
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0); }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);

private:
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of `cellSize` filled row by row (or column by column); `constraintCount` fixes the number
// of columns (or rows); 0 fits as many as the width allows.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Axis { Horizontal, Vertical };
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    Axis startAxis = Axis::Horizontal;
    int constraintCount = 0;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCells(0); }
    void SetLayoutVertical() override { SetCells(1); }
    int ColumnCount() const;

private:
    void SetCells(int axis);
};

// Sizes its own rect to its content's preferred (or min) size on the chosen axes.
class ContentSizeFitter : public Behaviour, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void OnEnable() override;

private:
    void Fit(int axis, FitMode mode);
};

// Keeps the rect's width/height ratio, resizing the height from the width (or the reverse), or
// fitting inside the parent.
class AspectRatioFitter : public Behaviour, public ILayoutController {
public:
    enum class Mode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    Mode aspectMode = Mode::None;
    float aspectRatio = 1.0f;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

} // namespace Engine::UI
