#pragma once
// The rectangle of a UI object inside its parent's rectangle. The anchors are fractions of the
// parent's rectangle; the pivot is the fraction of this rectangle that sits at the anchor
// reference point plus `anchoredPosition`; `sizeDelta` is the size beyond the anchors' span.
// `offsetMin`/`offsetMax` are the lower-left and upper-right corners relative to the anchors.
// Local scale, z rotation (degrees) and z come from the scene object's transform.
//
// World space is screen pixels with the origin at the bottom-left (the canvas root maps its
// reference units onto pixels). Everything here is CPU-only, so layout and hit tests need no GL.
#include "engine/scene/Component.h"
#include "engine/ui/UiRect.h"

#include <array>

namespace Engine::UI {

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left, Right, Bottom, Top };

class RectTransform : public Behaviour {
public:
    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 mn, glm::vec2 mx);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    glm::vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    glm::vec2 OffsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Anchors (0,0)-(1,1) with the given insets: the rectangle fills its parent.
    void StretchToParent(glm::vec2 offsetMin = glm::vec2(0.0f), glm::vec2 offsetMax = glm::vec2(0.0f));
    // Sets the size along one axis keeping the anchors (sizeDelta absorbs the parent's span).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    void SetWidth(float w) { SetSizeWithCurrentAnchors(RectAxis::Horizontal, w); }
    void SetHeight(float h) { SetSizeWithCurrentAnchors(RectAxis::Vertical, h); }
    // Anchors to one parent edge, `inset` from it, with `size` along that axis.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // This rectangle in its own space (the pivot at the origin).
    UiRect Rect() const;
    float Width() const { return Rect().width; }
    float Height() const { return Rect().height; }
    glm::vec2 Size() const { return Rect().Size(); }
    // The pivot's position in the parent's space (the parent's pivot at the origin).
    glm::vec2 LocalPosition() const;

    float LocalZRotation() const; // degrees
    void SetLocalZRotation(float degrees);
    glm::vec2 LocalScale() const;
    void SetLocalScale(glm::vec2 s);
    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::vec2 LossyScale() const;

    // Corners in world (screen-pixel) space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The axis-aligned bounds of the world corners.
    UiRect WorldRect() const;
    // A screen point in this rectangle's space; false when the transform cannot be inverted.
    bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;
    glm::vec2 LocalToScreen(glm::vec2 local) const;

    RectTransform* ParentRect() const;
    // Moves under `parent` (null: a scene root) as the last child. With `worldPositionStays` the
    // anchored position, scale and rotation change so the pivot stays where it is on screen.
    void SetParent(RectTransform* parent, bool worldPositionStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Driven by a canvas: the root's rectangle is the screen divided by the scale factor.
    void DriveAsRoot(glm::vec2 size, glm::vec2 screenPosition, float scale);
    bool IsRoot() const { return root_; }

    // Tells layout and drawing that the rectangle changed (set* call it).
    void MarkChanged();
    // Showing or hiding an object changes the layout around it.
    void OnEnable() override { MarkChanged(); }
    void OnDisable() override { MarkChanged(); }

private:
    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f}, sizeDelta_{100.0f, 100.0f};
    bool root_ = false;
    glm::vec2 rootPosition_{0.0f};
};

// The rect transform of an object, added when missing (UI objects always carry one).
RectTransform* RectOf(SceneObject* object);
// A new UI object (with its rect transform) under `parent`.
SceneObject* CreateUiObject(const std::string& name, SceneObject* parent);

} // namespace Engine::UI
