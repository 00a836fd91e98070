#pragma once
// Layout sizes. A component that knows its natural size (a label, a layout group) implements
// ILayoutElement; LayoutElement overrides the values by hand (a negative value does not override).
// LayoutUtility reads the combined value of an object: the highest-priority override, else the
// largest natural value.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    // Called children first, horizontal before vertical, before the sizes are read.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false; // layout groups skip this child
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
};

class LayoutUtility {
public:
    static float GetMinSize(RectTransform* rect, RectAxis axis);
    static float GetPreferredSize(RectTransform* rect, RectAxis axis); // at least the min size
    static float GetFlexibleSize(RectTransform* rect, RectAxis axis);
    static float GetMinWidth(RectTransform* r) { return GetMinSize(r, RectAxis::Horizontal); }
    static float GetPreferredWidth(RectTransform* r) { return GetPreferredSize(r, RectAxis::Horizontal); }
    static float GetMinHeight(RectTransform* r) { return GetMinSize(r, RectAxis::Vertical); }
    static float GetPreferredHeight(RectTransform* r) { return GetPreferredSize(r, RectAxis::Vertical); }
    static bool IgnoresLayout(RectTransform* rect);
    // Runs the object's own layout elements' input pass for one axis (fitters measure this way).
    static void CalculateInputs(RectTransform* rect, RectAxis axis);
};

// Layout controllers (groups, fitters) set the sizes and positions of rects.
struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

class LayoutRebuilder {
public:
    // Rebuilds the layout of `rect` now: its layout root (the top-most ancestor that a layout
    // controller drives, so size changes propagate upwards) is measured and arranged.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Asks for a rebuild before the next draw or hit test.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the rebuilds asked for (Canvas::ForceUpdateCanvases calls this).
    static void RebuildPending();
    // Measures and arranges the subtree of `root` (horizontal pass, then vertical).
    static void Rebuild(RectTransform* root);
};

} // namespace Engine::UI
